#include "app/ProgramMainView.h"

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
#include "shell/StoryboardFactory.h"
#include "shell/Synchronizer.h"
#include "store/DBFunctionForQuorvel.h"
#include "store/PenNamesInStore.h"
#include "store/RegisteredPens.h"

namespace quorvel::app {

shell::Synchronizer& programSynchronizer()
{
    static shell::UnavailableSynchronizer synchronizer;
    return synchronizer;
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
    static platform::QtScheduler scheduler;
    static StorePenRecords records;
    return {pen::ble::CentralHelper::shared(),
            *pen::ZorPenHelper::shared(),
            scheduler,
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

void leaveMainView(QWidget& content)
{
    if (auto* mainView = qobject_cast<MainSplitViewController*>(&content))
        mainView->removeTimers();
}

} // namespace quorvel::app
