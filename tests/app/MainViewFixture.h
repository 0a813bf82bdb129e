#pragma once

#include "app/MainSplitViewController.h"
#include "app/MainViewTimers.h"
#include "app/connection/CoordinatorDriver.h"
#include "app/connection/CoordinatorTestSupport.h"
#include "fakes/FakeBluetooth.h"
#include "fakes/RecordingSounds.h"
#include "fakes/ScriptedAlerts.h"
#include "gallery/WidgetTests.h"
#include "pen/ble/CentralHelper.h"
#include "pen/ble/PenGattIdentifiers.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "shell/window/Alerts.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/window/StoryboardFactory.h"
#include "fakes/FakeSynchronizer.h"
#include "fakes/PostedNames.h"

#include <QMainWindow>
#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

namespace quorvel::app::testing {

using fakes::PostedNames;

// The main view in a main window, on fakes: a scripted radio, virtual time, scripted alerts.
struct MainViewFixture {
    explicit MainViewFixture(std::optional<std::string> account = "u1")
    {
        test::widgetApplication();
        if (account)
            defaults.set("lastLoginAccount", *account);
        defaults.set("isAutoSynchronizeOn", true);
        synchronizer.answerAtOnce = false;
    }
    ~MainViewFixture() { delete window; }

    MainViewServices services()
    {
        shell::Synchronizer& usedSynchronizer = synchronizerInUse ? *synchronizerInUse : synchronizer;
        return {*central, *hub, scheduler, scheduler, *settings, notifications, *penRecords, usedSynchronizer, *credentials,
                *alerts, sounds, std::filesystem::path(dataHome.path().toStdString()), QDBusConnection(QStringLiteral("none")),
                views, makeQuickAccessPanel,
                [this](std::function<void(std::string)> done) { done(notice); },
                [this](std::string_view) { return connectedPens; },
                [this](std::string_view) { return hasHandle; },
                [this](std::string_view account) { sleptAccounts.emplace_back(account); },
                [this] { ++statusMenus; },
                accountPopUp};
    }
    // The radio reports a pen's advertisement: its service, its manufacturer data and its name.
    void advertisePen(const std::string& uuid, std::vector<std::uint8_t> manufacturerData,
                      const std::string& name = "Zor Pen")
    {
        pen::ble::AdvertisementData data;
        data.serviceUuids = std::vector{pen::ble::PEN_SERVICE_UUID};
        data.manufacturerData = std::move(manufacturerData);
        data.localName = name;
        radio->advertise({uuid, name, pen::ble::PeripheralState::disconnected}, data);
    }
    // Makes the view, puts it in the window and shows it.
    MainSplitViewController& show()
    {
        window = new QMainWindow;
        view = new MainSplitViewController(services());
        window->setCentralWidget(view);
        window->show();
        for (int turn = 0; turn < 5; ++turn)
            QCoreApplication::processEvents();
        return *view;
    }

    QTemporaryDir dataHome;
    platform::ManualScheduler scheduler;
    platform::InMemoryUserDefaults defaults;
    // The settings the view uses: these, unless a test hands a settings file.
    platform::UserDefaults* settings = &defaults;
    platform::NotificationCenter notifications;
    FakePenRecords records;
    // The records the view uses: these fakes, unless a test hands the store's.
    PenRecords* penRecords = &records;
    fakes::FakeSynchronizer synchronizer;
    // The synchronisation the view uses: the fake, unless a test hands a real engine.
    shell::Synchronizer* synchronizerInUse = nullptr;
    std::function<QWidget*(const std::string& account)> accountPopUp;
    // The right panels and the password sheet from this factory, and the left panel: empty stand-ins
    // unless a test registers makers or gives its own.
    shell::StoryboardFactory views;
    std::function<QWidget*()> makeQuickAccessPanel;
    std::shared_ptr<shell::CredentialStore> credentials = shell::CredentialStore::makeInMemory();
    std::shared_ptr<fakes::ScriptedAlerts> alerts = std::make_shared<fakes::ScriptedAlerts>();
    fakes::RecordingSounds sounds;
    std::shared_ptr<pen::ble::fake::FakeCentral> radio = std::make_shared<pen::ble::fake::FakeCentral>();
    std::shared_ptr<pen::ble::CentralHelper> central = pen::ble::CentralHelper::make(radio, scheduler);
    std::shared_ptr<pen::ZorPenHelper> hub = std::make_shared<pen::ZorPenHelper>();
    std::string notice;
    std::vector<std::string> connectedPens;
    bool hasHandle = false;
    std::vector<std::string> sleptAccounts;
    int statusMenus = 0;
    QMainWindow* window = nullptr;
    MainSplitViewController* view = nullptr;
};

} // namespace quorvel::app::testing
