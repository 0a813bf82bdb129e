#include "app/ProgramMainView.h"

#include "app/SettingSplitViewController.h"
#include "app/StorePenRecords.h"
#include "pen/ble/CentralHelper.h"
#include "pen/hub/PenProfileHelper.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/Paths.h"
#include "platform/QtScheduler.h"
#include "platform/UserDefaults.h"
#include "shell/ApplicationPorts.h"
#include "shell/CredentialStore.h"
#include "shell/DisconnectAll.h"
#include "shell/Localization.h"
#include "shell/StoryboardFactory.h"
#include "shell/Synchronizer.h"
#include "store/DBFunctionForQuorvel.h"
#include "store/PenNamesInStore.h"
#include "store/RegisteredPens.h"
#include "views/PenManagementViews.h"
#include "views/PasswordViewController.h"
#include "store/files/BookmarkManager.h"
#include "sync/SyncErrorText.h"
#include "sync/SynchronizeURLSessionTaskHelper.h"

#include <QLocale>
#include <QTimeZone>

namespace quorvel::app {
namespace {

// The main view's timers and the sheets' waits, on the main thread.
platform::QtScheduler& programScheduler()
{
    static platform::QtScheduler scheduler;
    return scheduler;
}

} // namespace

shell::Synchronizer& programSynchronizer()
{
    return sync::SynchronizeURLSessionTaskHelper::shared();
}

std::function<QWidget*()> quickAccessPanelMaker(views::QuickAccessServices services,
                                                LiveStrokeHandlerMaker makeLiveStrokeHandler)
{
    return [services = std::move(services), makeLiveStrokeHandler = std::move(makeLiveStrokeHandler)]() -> QWidget* {
        views::QuickAccessServices own = services;
        own.liveStrokes = makeLiveStrokeHandler ? makeLiveStrokeHandler() : nullptr;
        return new views::QuickAccessSplitViewController(std::move(own));
    };
}

MainViewServices programMainViewServices(RightPanelHost::Maker makePanel, std::function<void()> makeStatusBarMenu,
                                         MainViewMakers makers)
{
    static StorePenRecords records;
    return {pen::ble::CentralHelper::shared(),
            *pen::ZorPenHelper::shared(),
            programScheduler(),
            platform::SystemClock::shared(),
            *platform::UserDefaults::standard(),
            platform::NotificationCenter::defaultCenter(),
            records,
            programSynchronizer(),
            *shell::CredentialStore::standard(),
            platform::appDataDirectory(),
            QDBusConnection::systemBus(),
            std::move(makePanel),
            std::move(makers.makeQuickAccessPanel),
            std::move(makers.getNoticeMessage),
            [](std::string_view account) { return store::getConnectedPenMacList(account); },
            [](std::string_view account) { return store::isUserHandleDataExist(account); },
            [](std::string_view account) { shell::DisconnectAllPen(account); },
            std::move(makeStatusBarMenu),
            std::move(makers.makeAccountPopUp)};
}

void installMainViewServices(MainViewMakers makers)
{
    pen::PenProfileHelper::shared()->setRegisteredPens(std::make_shared<store::PenNamesInStore>());
    views::registerPenManagementViews({platform::NotificationCenter::defaultCenter(), *platform::UserDefaults::standard(),
                                       programScheduler(), *pen::ZorPenHelper::shared(), *pen::PenProfileHelper::shared(),
                                       pen::ble::CentralHelper::shared(), *shell::CredentialStore::standard()});
    views::registerPasswordViewMaker(
        {*pen::ZorPenHelper::shared(), *shell::CredentialStore::standard(), *platform::UserDefaults::standard()});
    shell::StoryboardFactory::registerMaker(shell::storyboard::mainSVC, [makers = std::move(makers)] {
        return new MainSplitViewController(programMainViewServices(
            &shell::StoryboardFactory::instantiate,
            [] {
                if (auto* delegate = shell::applicationDelegate())
                    delegate->makeStatusBarMenu();
            },
            makers));
    });
}

void installSettingPane(shell::DesktopOpener& opener, const LoginItem& loginItem, const store::BookmarkManager& bookmarks,
                        std::function<void()> signInAgain)
{
    shell::StoryboardFactory::registerMaker(shell::storyboard::settingSVC, [&opener, &loginItem, &bookmarks, signInAgain] {
        return new SettingSplitViewController(
            {*platform::UserDefaults::standard(),
             platform::NotificationCenter::defaultCenter(),
             programSynchronizer(),
             opener,
             loginItem,
             [&bookmarks] { bookmarks.loadBookmarks(); },
             [](std::string_view code) { shell::setLanguage(code); },
             SyncStateDisplay(QLocale::system(), QTimeZone::systemTimeZone(), [] { return sync::getInkServerSyncErrorReason(); }),
             signInAgain});
    });
}

void leaveMainView(QWidget& content)
{
    if (auto* mainView = qobject_cast<MainSplitViewController*>(&content))
        mainView->removeTimers();
}

} // namespace quorvel::app
