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

MainViewServices programMainViewServices(RightPanelHost::Maker makePanel, std::function<void()> makeStatusBarMenu,
                                         AccountPopUpMaker makeAccountPopUp)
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
            nullptr,
            nullptr,
            [](std::string_view account) { return store::getConnectedPenMacList(account); },
            [](std::string_view account) { return store::isUserHandleDataExist(account); },
            [](std::string_view account) { shell::DisconnectAllPen(account); },
            std::move(makeStatusBarMenu),
            std::move(makeAccountPopUp)};
}

void installMainViewServices(AccountPopUpMaker makeAccountPopUp)
{
    pen::PenProfileHelper::shared()->setRegisteredPens(std::make_shared<store::PenNamesInStore>());
    shell::StoryboardFactory::registerMaker(shell::storyboard::mainSVC, [makeAccountPopUp = std::move(makeAccountPopUp)] {
        return new MainSplitViewController(programMainViewServices(
            &shell::StoryboardFactory::instantiate,
            [] {
                if (auto* delegate = shell::applicationDelegate())
                    delegate->makeStatusBarMenu();
            },
            makeAccountPopUp));
    });
}

void leaveMainView(QWidget& content)
{
    if (auto* mainView = qobject_cast<MainSplitViewController*>(&content))
        mainView->removeTimers();
}

} // namespace quorvel::app
