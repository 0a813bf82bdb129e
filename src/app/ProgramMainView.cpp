/*
 * Wires the main view and the settings pane into the view factory. It builds the main view's
 * service bundle from the program's shared parts and registers the makers for pen management, the
 * password sheet, the main view and the settings pane. It also provides a quick-access panel
 * maker. Each maker captures what it needs, so every view made later gets the same parts.
 * leaveMainView stops a main view's timers before its content is replaced.
 */
#include "app/ProgramMainView.h"

#include "app/SettingSplitViewController.h"
#include "app/StorePenRecords.h"
#include "pen/ble/CentralHelper.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/Paths.h"
#include "platform/UserDefaults.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/DisconnectAll.h"
#include "shell/Localization.h"
#include "shell/window/StoryboardFactory.h"
#include "shell/Synchronizer.h"
#include "store/DBFunctionForQuorvel.h"
#include "store/RegisteredPens.h"
#include "views/management/PenManagementViews.h"
#include "views/password/PasswordViewController.h"
#include "store/files/BookmarkManager.h"
#include "sync/SyncErrorText.h"

#include <QLocale>
#include <QTimeZone>

namespace quorvel::app {
std::function<QWidget*()> quickAccessPanelMaker(views::QuickAccessServices services,
                                                LiveStrokeHandlerMaker makeLiveStrokeHandler)
{
    // Each call makes a new panel with its own copy of the services. Its liveStrokes is a handler
    // fresh from the maker, or null when no maker was given.
    return [services = std::move(services), makeLiveStrokeHandler = std::move(makeLiveStrokeHandler)]() -> QWidget* {
        views::QuickAccessServices own = services;
        own.liveStrokes = makeLiveStrokeHandler ? makeLiveStrokeHandler() : nullptr;
        return new views::QuickAccessSplitViewController(std::move(own));
    };
}

MainViewServices programMainViewServices(const ProgramParts& parts, const shell::StoryboardFactory& views,
                                         std::function<void()> makeStatusBarMenu, MainViewMakers makers)
{
    // The values are listed in the order MainViewServices takes them. The three lambdas read the
    // store's connected MACs and handle flag, and disconnect an account's pens, each time they are
    // called.
    return {parts.central,
            parts.hub,
            parts.scheduler,
            parts.clock,
            parts.defaults,
            parts.notifications,
            parts.records,
            parts.synchronizer,
            parts.credentials,
            parts.alerts,
            parts.sounds,
            platform::appDataDirectory(),
            QDBusConnection::systemBus(),
            views,
            std::move(makers.makeQuickAccessPanel),
            std::move(makers.getNoticeMessage),
            [](std::string_view account) { return store::getConnectedPenMacList(account); },
            [](std::string_view account) { return store::isUserHandleDataExist(account); },
            [&hub = parts.hub](std::string_view account) { shell::DisconnectAllPen(account, hub); },
            std::move(makeStatusBarMenu),
            std::move(makers.makeAccountPopUp),
            parts.offlineData};
}

void installMainViewServices(shell::StoryboardFactory& views, const ProgramParts& parts, MainViewMakers makers)
{
    views::registerPenManagementViews(views, {parts.notifications, parts.defaults, parts.scheduler, parts.hub,
                                              parts.hub.profiles(), parts.central, parts.credentials, parts.alerts});
    views::registerPasswordViewMaker(views, {parts.hub, parts.credentials, parts.defaults});
    // parts is copied into the maker; copying it copies references, which still name the program's
    // objects. views is captured by reference. Each main view made gets fresh copies of the
    // makers.
    views.registerMaker(shell::storyboard::mainSVC, [&views, parts, makers = std::move(makers)] {
        return new MainSplitViewController(programMainViewServices(parts, views, makers.makeStatusBarMenu, makers));
    });
}

void installSettingPane(shell::StoryboardFactory& views, platform::UserDefaults& defaults,
                        platform::NotificationCenter& notifications, shell::Synchronizer& synchronizer,
                        shell::DesktopOpener& opener, const LoginItem& loginItem, shell::Alerts& alerts,
                        const store::BookmarkManager& bookmarks, std::function<void()> signInAgain,
                        std::function<bool()> hasTray)
{
    // Every service is captured by reference, and signInAgain and hasTray by value, so the
    // referenced objects must outlive the factory's maker.
    views.registerMaker(shell::storyboard::settingSVC, [&defaults, &notifications, &synchronizer, &opener, &loginItem,
                                                        &alerts, &bookmarks, signInAgain, hasTray] {
        // Each settings pane gets a new SyncStateDisplay, built from the system locale and time
        // zone at the moment the pane is made. Its reason function reads the sync error from the
        // defaults each time it is called.
        return new SettingSplitViewController(
            {defaults,
             notifications,
             synchronizer,
             opener,
             loginItem,
             alerts,
             [&bookmarks] { bookmarks.loadBookmarks(); },
             [](std::string_view code) { shell::setLanguage(code); },
             SyncStateDisplay(QLocale::system(), QTimeZone::systemTimeZone(),
                              [&defaults] { return sync::getInkServerSyncErrorReason(defaults); }),
             signInAgain,
             hasTray});
    });
}

void leaveMainView(QWidget& content)
{
    // Content that is not a main view is left as it is.
    if (auto* mainView = qobject_cast<MainSplitViewController*>(&content))
        mainView->removeTimers();
}

} // namespace quorvel::app
