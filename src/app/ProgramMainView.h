#pragma once

#include "app/MainSplitViewController.h"
#include "views/quickaccess/QuickAccessSplitViewController.h"

#include <functional>
#include <memory>

namespace quorvel::pen {
class OfflineDataHelper;
class ZorPenHelper;
}
namespace quorvel::pen::ble {
class CentralHelper;
}
namespace quorvel::shell {
class Alerts;
class SoundOutput;
class CredentialStore;
class DesktopOpener;
class StoryboardFactory;
}
namespace quorvel::store {
class BookmarkManager;
}

namespace quorvel::app {

class LoginItem;

using AccountPopUpMaker = std::function<QWidget*(const std::string& account)>;
using LiveStrokeHandlerMaker = std::function<std::shared_ptr<shell::LiveStrokeInput>()>;

// What the start-up makes the main view's left column from.
struct MainViewMakers {
    AccountPopUpMaker makeAccountPopUp;
    std::function<QWidget*()> makeQuickAccessPanel;
    // The maker's notice; `done` gets "" for none.
    std::function<void(std::function<void(std::string notice)> done)> getNoticeMessage;
    // The status item's menu of the main view.
    std::function<void()> makeStatusBarMenu;
};

// What the program owns and the main view and the settings pane take; all outlive the views.
struct ProgramParts {
    pen::ble::CentralHelper& central;
    pen::ZorPenHelper& hub;
    std::shared_ptr<pen::OfflineDataHelper> offlineData;
    platform::UserDefaults& defaults;
    platform::NotificationCenter& notifications;
    shell::CredentialStore& credentials;
    shell::Alerts& alerts;
    shell::SoundOutput& sounds;
    platform::Scheduler& scheduler;  // the main thread's one
    const platform::Clock& clock;
    shell::Synchronizer& synchronizer;
    PenRecords& records;
};

// A new quick-access panel for each main view, on `services`, each with a live-stroke handler of its
// own (none: the live dots are dropped).
std::function<QWidget*()> quickAccessPanelMaker(views::QuickAccessServices services,
                                                LiveStrokeHandlerMaker makeLiveStrokeHandler);

// The main view's services in the program: its parts, the hub, database, settings, credential store,
// the system bus and the view factory; `makeStatusBarMenu` puts the main menu in the status item.
MainViewServices programMainViewServices(const ProgramParts& parts, const shell::StoryboardFactory& views,
                                         std::function<void()> makeStatusBarMenu, MainViewMakers makers = {});

// What the start-up adds to the view factory once the shell's services stand: the main view with its
// quick-access panel, account pop-up and notice, the pen management panel, its sheets and the password
// sheet.
void installMainViewServices(shell::StoryboardFactory& views, const ProgramParts& parts, MainViewMakers makers);

// The settings pane in the view factory, over the program's services; they outlive it.
// signInAgain: signs out and shows the login view, for a sign-in that the account service refused;
// hasTray: whether the desktop has the tray that keeps the program once its window is closed.
void installSettingPane(shell::StoryboardFactory& views, platform::UserDefaults& defaults,
                        platform::NotificationCenter& notifications, shell::Synchronizer& synchronizer,
                        shell::DesktopOpener& opener, const LoginItem& loginItem, shell::Alerts& alerts,
                        const store::BookmarkManager& bookmarks, std::function<void()> signInAgain,
                        std::function<bool()> hasTray);

// Before another content replaces the main view: its timers stop.
void leaveMainView(QWidget& content);

} // namespace quorvel::app
