#pragma once

#include "app/LoginItem.h"
#include "app/RightPanelHost.h"
#include "app/SettingSplitViewController.h"
#include "fakes/FakeSynchronizer.h"
#include "fakes/RecordingOpener.h"
#include "fakes/ScriptedAlerts.h"
#include "gallery/LanguageScope.h"
#include "gallery/WidgetTests.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "shell/window/Alerts.h"
#include "shell/Localization.h"
#include "shell/Settings.h"
#include "shell/window/StoryboardFactory.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimeZone>

#include <memory>
#include <optional>
#include <string>

namespace quorvel::app::testing {

// The settings pane on fakes: in-memory settings for an account, scripted alerts, a recording
// desktop, the fake synchronisation and a login item in a temporary configuration folder. Panes
// live in a window's right item, as in the program, so that a reload replaces them.
struct SettingPaneFixture {
    explicit SettingPaneFixture(std::optional<std::string> account = "u1")
    {
        shell::registerDefaultSettings(defaults);
        if (account)
            defaults.set("lastLoginAccount", *account);
        defaults.set("inkServerSynchronizeState", std::string("none"));
    }
    ~SettingPaneFixture() { delete window; }

    // A launcher program where the login item looks for it.
    static QString makeLauncher(const QTemporaryDir& root)
    {
        QDir().mkpath(root.filePath(QStringLiteral("bin")));
        const QString path = root.filePath(QStringLiteral("bin/quorvel-autolauncher"));
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write("#!/bin/sh\n");
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        return path;
    }

    SettingPaneServices services()
    {
        shell::Synchronizer& usedSynchronizer = synchronizerInUse ? *synchronizerInUse : synchronizer;
        return {defaults,
                notifications,
                usedSynchronizer,
                opener,
                loginItem,
                *alerts,
                [this] { ++bookmarkLoads; },
                [](std::string_view code) { shell::setLanguage(code); },
                SyncStateDisplay(QLocale(QLocale::English, QLocale::UnitedStates), QTimeZone::utc(), errorReason),
                [this] { ++signInAgainRequests; },
                [this] { return hasTray; }};
    }

    // A shown window whose right item holds a new settings pane.
    SettingSplitViewController& show()
    {
        if (!window) {
            window = new QWidget;
            host = new RightPanelHost(
                [this](std::string_view identifier) -> QWidget* {
                    return identifier == shell::storyboard::settingSVC ? new SettingSplitViewController(services()) : nullptr;
                },
                window);
            window->resize(760, 700);
            host->resize(760, 700);
            window->show();
        }
        host->install(shell::storyboard::settingSVC);
        return pane();
    }
    SettingSplitViewController& pane() const { return *qobject_cast<SettingSplitViewController*>(host->panel()); }

    template <typename T = QWidget>
    T* outlet(const char* name) const
    {
        return pane().findChild<T*>(QLatin1String(name));
    }

    // English; whatever the pane's language choice sets is undone when the fixture goes.
    quorvel::test::LanguageScope language{"en"};
    platform::InMemoryUserDefaults defaults;
    platform::NotificationCenter notifications;
    fakes::FakeSynchronizer synchronizer;
    // The synchronisation the pane uses: the fake, unless a test hands a real engine.
    shell::Synchronizer* synchronizerInUse = nullptr;
    // The text of the kept failure.
    std::function<std::string()> errorReason = [] { return shell::localizedText("Error_InkServer_refreshToken_expired"); };
    fakes::RecordingOpener opener;
    std::shared_ptr<fakes::ScriptedAlerts> alerts = std::make_shared<fakes::ScriptedAlerts>();
    QTemporaryDir root;
    QString autostart = root.filePath(QStringLiteral("config/autostart"));
    LoginItem loginItem{autostart, makeLauncher(root)};
    int bookmarkLoads = 0;
    int signInAgainRequests = 0;
    bool hasTray = true;
    QWidget* window = nullptr;
    RightPanelHost* host = nullptr;
};

inline bool stored(const SettingPaneFixture& f, const char* key)
{
    return platform::valueAs<bool>(f.defaults.value(key)).value_or(false);
}

inline QString textOf(const SettingPaneFixture& f, const char* name)
{
    return f.outlet<QLabel>(name)->text();
}

// The main queue held until pumped; the event loop's own again afterwards.
struct HeldMainQueue {
    int pump() { return queue.pump(); }
    platform::ManualMainQueue queue;
};

// Whether the pane is gone once the deletions asked for have run.
inline bool deleted(const QPointer<SettingSplitViewController>& pane)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return pane.isNull();
}

} // namespace quorvel::app::testing
