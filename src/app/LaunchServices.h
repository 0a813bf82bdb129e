#pragma once

#include "shell/window/ApplicationPorts.h"
#include "shell/window/StatusMenu.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel::platform {
class NotificationCenter;
class UserDefaults;
}
namespace quorvel::pen::ble {
class CentralHelper;
}
namespace quorvel::shell {
class Alerts;
class CredentialStore;
class DesktopOpener;
class StoryboardFactory;
}

namespace quorvel::app {

// What the application delegate reaches beyond the shell's shared services (sheets, texts, theme).
// main() hands the program's services; tests hand fakes that record what the launch did, and in which
// order.
struct LaunchServices {
    std::shared_ptr<platform::UserDefaults> defaults;
    // The login entries: loaded at the launch, read for its route.
    std::shared_ptr<shell::CredentialStore> credentials;
    // Taking the shared central brings Bluetooth up; null in tests.
    std::function<pen::ble::CentralHelper*()> centralHelper;

    std::function<void()> registerDefaultSettings;
    // Nothing when the database is ready, else why it is not.
    std::function<std::optional<std::string>()> configureDatabase;
    std::function<QStringList()> uiLanguages;
    std::function<void(const std::string& code)> setLanguage;
    std::function<void()> loadBookmarks;
    std::function<void()> setAllPenDisconnected;
    std::function<void()> refreshNoteDataDaily;
    // The notebook canvas's window, from the status menu and the window's menu.
    std::function<void()> openNotebookPages;
    // Ends the event loops with the status; QCoreApplication::exit when not set.
    std::function<void(int status)> exit;
    // Where the settings window's opening is posted; nowhere when none.
    platform::NotificationCenter* notifications = nullptr;

    // The database's failure is told here, and the quit takes the notifications off the desktop; none:
    // neither happens.
    shell::Alerts* alerts = nullptr;
    std::unique_ptr<shell::StatusItem> statusItem;
    shell::DesktopOpener* opener = nullptr;
    // The view factory, which makes the terms of use; none: they are not shown.
    const shell::StoryboardFactory* views = nullptr;
    // Absent until the accounts folder provides them: then the launch goes on and the window stays empty.
    shell::LoginManager* loginManager = nullptr;
    shell::VersionCheck* versionCheck = nullptr;
};

} // namespace quorvel::app
