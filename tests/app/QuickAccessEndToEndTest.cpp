// The program's main view with the quick-access panel its own maker gives, on fakes at the edges:
// the scripted radio, a mount table, a recording bridge and live-stroke handlers, the database on a
// temp file, and a stand-in management panel whose search button opens the real register sheet.
#include "app/MainViewFixture.h"
#include "app/ProgramMainView.h"
#include "app/StorePenRecords.h"
#include "fakes/DefaultDatabaseScope.h"
#include "fakes/FakeVolumes.h"
#include "fakes/RecordingOpener.h"
#include "fakes/RecordingLeftPanelPorts.h"
#include "pen/ble/PenGattIdentifiers.h"
#include "shell/NamesAndKeys.h"
#include "shell/controls/TrackingViews.h"
#include "store/QuorvelDatabase.h"
#include "store/RegisteredPens.h"
#include "store/StoreTestSupport.h"
#include "store/files/BookmarkManager.h"
#include "store/files/VolumeIdentity.h"
#include "views/register/PenRegisterRows.h"
#include "views/register/PenRegisterViewController.h"
#include "views/quickaccess/QuickAccessBoxes.h"
#include "views/quickaccess/QuickAccessSplitViewController.h"
#include "views/quickaccess/TavoAccess.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <thread>

using namespace quorvel;
using namespace quorvel::pen::ble;
using views::QuickAccessSplitViewController;

namespace {

constexpr std::string_view kManagementPanel = "managementSVC";

class QuickAccessEndToEnd : public ::testing::Test {
protected:
    // The database is configured before the pen is added, because addMyPen writes into it; a
    // truthy result from configureDatabase stops the setup there.
    void SetUp() override
    {
        ASSERT_FALSE(store::configureDatabase(folder.path() / "default.realm", databaseDefaults));
        // This pen belongs to u1, so the register sheet's table must leave out its advertisement
        // in the second test.
        store::addMyPen("u1", "0000000000c1", "Mine", false, "00:00:00:00:00:C1");
        f.penRecords = &records;
        // A new button is made on each call, so each main view that is shown gets its own; its
        // object name is what the first test looks it up by.
        f.accountPopUp = [](const std::string&) {
            auto* button = new QPushButton(QStringLiteral("u1"));
            button->setObjectName(QStringLiteral("accountPopUpButton"));
            return button;
        };
        f.views.registerMaker(kManagementPanel, [this] { return managementStandIn(); });
        // The panel maker calls the handler lambda once for each panel it builds, and each call
        // appends a new recording handler, so the size of handlers counts the panels: 1 after the
        // first show and 2 after the second.
        f.makeQuickAccessPanel = app::quickAccessPanelMaker(
            {f.notifications, f.defaults, f.scheduler, *f.hub, mounts, volumes, bridge, nullptr, nullptr,
             views::makeQuickAccessBoxes({tavo, bookmarks, opener, *f.alerts}), nullptr, nullptr},
            [this] { return handlers.emplace_back(std::make_shared<fakes::RecordingLiveStrokes>()); });
        f.show();
    }
    void TearDown() override
    {
        // Stops the main view's timers before any of the fixture's members are destroyed.
        f.view->removeTimers();
    }

    // The management panel's search button, as its owner will have it: the register sheet over the window.
    QWidget* managementStandIn()
    {
        auto* panel = new QWidget;
        auto* search = new QPushButton(QStringLiteral("+"), panel);
        search->setObjectName(QStringLiteral("deviceSearchButton"));
        // The connection's context is the panel, so the slot goes when the panel does; the sheet
        // is parented to the panel's window, which is why sheet() finds it under f.window.
        QObject::connect(search, &QPushButton::clicked, panel, [this, panel] {
            auto* sheet = new views::PenRegisterViewController({*f.central, f.notifications, f.defaults, store::isPenExist},
                                                               panel->window());
            sheet->present();
        });
        return panel;
    }
    // These helpers search again on every call, so after a window is deleted and shown again they
    // find the new view rather than a stale pointer.
    QuickAccessSplitViewController* panel() { return f.view->findChild<QuickAccessSplitViewController*>(); }
    views::PenRegisterViewController* sheet() { return f.window->findChild<views::PenRegisterViewController*>(); }
    QListWidget* sheetTable() { return sheet()->findChild<QListWidget*>(QStringLiteral("penRegisterTableView")); }
    // Builds the pen's advertisement: the service UUID, then the manufacturer data, which is the
    // MAC parsed two hex digits at a time (for example "a1b2c3d4e5f6" gives a1 b2 c3 d4 e5 f6),
    // followed by five fixed bytes.
    void advertise(const std::string& plainMac, const std::string& identifier)
    {
        AdvertisementData data;
        data.serviceUuids = std::vector{PEN_SERVICE_UUID};
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 0; i < plainMac.size(); i += 2)
            bytes.push_back(static_cast<std::uint8_t>(std::stoi(plainMac.substr(i, 2), nullptr, 16)));
        bytes.insert(bytes.end(), {0x00, 0x34, 0x12, 0x05, 0x07});
        data.manufacturerData = std::move(bytes);
        f.radio->advertise({identifier, "Zor Pen", PeripheralState::disconnected}, data);
    }
    // Sends the dots from a worker thread and joins it before returning, so the reference captures
    // stay valid and every dot has been handed to the hub by then; count 3 with firstX 10 gives x
    // values 10, 11 and 12.
    void dotsFromAPenQueue(int count, float firstX)
    {
        std::thread([&] {
            for (int i = 0; i < count; ++i) {
                pen::Dot dot;
                dot.x = firstX + static_cast<float>(i);
                f.hub->dotDelegate(dot, pen::PenConnectingType::BT, nullptr);
            }
        }).join();
    }

    // Members are destroyed in reverse order, so f goes first and the temp folder last; the
    // bookmark file and the database both live under that folder.
    store::test::TempDir folder;
    fakes::DefaultDatabaseScope databaseScope;
    // The database's own settings: where its writers find the signed-in account.
    const std::shared_ptr<platform::UserDefaults> databaseDefaults = std::make_shared<platform::InMemoryUserDefaults>();
    app::StorePenRecords records;
    fakes::FakeMounts mounts;
    fakes::FakeVolumeWatcher volumes{mounts};
    fakes::RecordingBridge bridge;
    store::BookmarkManager bookmarks{mounts, store::volumeIdentity, [this] { return std::optional(folder.path() / "Bookmarks.dict"); }};
    views::StoreTavoAccess tavo{mounts, bookmarks};
    fakes::RecordingOpener opener;
    // Holds every handler that was made, so the first one can still be checked after its window
    // has been deleted.
    std::vector<std::shared_ptr<fakes::RecordingLiveStrokes>> handlers;
    app::testing::MainViewFixture f;
};

} // namespace

TEST_F(QuickAccessEndToEnd, TheMainViewShowsThePanelAboveTheAccountPopUpAndTheDotsReachItsOwnHandler)
{
    QuickAccessSplitViewController* left = panel();
    ASSERT_TRUE(left);
    auto* account = f.view->findChild<QPushButton*>(QStringLiteral("accountPopUpButton"));
    ASSERT_TRUE(account);
    // Both areas are mapped into the view's coordinates so that their edges can be compared.
    const QRect panelArea(left->mapTo(f.view, QPoint(0, 0)), left->size());
    const QRect accountArea(account->mapTo(f.view, QPoint(0, 0)), account->size());
    EXPECT_TRUE(left->isVisible() && account->isVisible());
    EXPECT_LE(panelArea.bottom(), accountArea.top()) << "the account pop-up stands at the foot";
    EXPECT_EQ(panelArea.left(), accountArea.left());
    // A single bridge start with that port after the first show.
    EXPECT_EQ(bridge.starts, std::vector<std::uint16_t>{8899});
    EXPECT_TRUE(test::processEventsUntil([&] { return f.view->rightPanel().kind() == kManagementPanel; }))
        << "the load clicks the pens box";

    ASSERT_EQ(handlers.size(), 1u);
    dotsFromAPenQueue(3, 10);
    ASSERT_TRUE(test::processEventsUntil([&] { return handlers[0]->received().size() == 3; }));
    EXPECT_EQ(handlers[0]->received().back().x, 12.0f);
    // The dots were sent from a worker, but the handler records the test's own thread, so delivery
    // goes through the main thread.
    EXPECT_EQ(handlers[0]->received().back().thread, std::this_thread::get_id());

    // The next sign-in's main view has a new panel with a new handler, which takes the dots over.
    f.view->removeTimers();
    // Deleting the window and showing it again stands for the next sign-in; the timers are removed
    // first, as in TearDown.
    delete f.window;
    f.show();
    ASSERT_EQ(handlers.size(), 2u);
    EXPECT_EQ(bridge.starts, (std::vector<std::uint16_t>{8899, 8899}));
    dotsFromAPenQueue(2, 20);
    ASSERT_TRUE(test::processEventsUntil([&] { return handlers[1]->received().size() == 2; }));
    // The first handler stays at 3: the new panel's handler takes every later dot.
    EXPECT_EQ(handlers[0]->received().size(), 3u);
}

TEST_F(QuickAccessEndToEnd, APenChosenInTheRegisterSheetIsConnectedByTheMainWindowWhileThePanelAnimates)
{
    ASSERT_TRUE(test::processEventsUntil([&] { return f.view->rightPanel().kind() == kManagementPanel; }));
    // Clicks inside the smart-pen box, at (5, 5) in its own coordinates, before the search button
    // is looked up.
    QTest::mouseClick(panel()->outlets().smartPenBox, Qt::LeftButton, {}, QPoint(5, 5));
    auto* search = f.view->rightPanel().panel()->findChild<QPushButton*>(QStringLiteral("deviceSearchButton"));
    ASSERT_TRUE(search);
    QTest::mouseClick(search, Qt::LeftButton);
    ASSERT_TRUE(sheet());

    advertise("0000000000c1", "00:00:00:00:00:C1");  // registered to u1: never listed
    advertise("a1b2c3d4e5f6", "A1:B2:C3:D4:E5:F6");
    // The count waits at 1 because the registered pen's advertisement is never listed.
    ASSERT_TRUE(test::processEventsUntil([&] { return sheetTable()->count() == 1; }));

    QListWidget* table = sheetTable();
    // Double-clicking the only row chooses that pen; the MAC is then compared in its plain form,
    // without colons.
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, table->visualItemRect(table->item(0)).center());
    ASSERT_TRUE(test::processEventsUntil(
        [&] { return f.view->coordinator().coordinator().connectingTryMac() == std::optional<std::string>("a1b2c3d4e5f6"); }));
    const QLabel* connecting = panel()->outlets().penConnectImageView;
    ASSERT_TRUE(test::processEventsUntil([&] { return connecting->isVisible(); }));
    EXPECT_EQ(connecting->property("imageName").toString(), QStringLiteral("ic-connecting-1"));

    // The main window holds the central again, scans, and connects the chosen pen when it is heard.
    f.radio->clearCalls();
    advertise("a1b2c3d4e5f6", "A1:B2:C3:D4:E5:F6");
    ASSERT_TRUE(test::processEventsUntil([&] {
        const auto calls = f.radio->calls();
        return std::any_of(calls.begin(), calls.end(), [](const fake::FakeCentral::Record& call) {
            // The connect is matched by the peripheral's identifier, which is the colon form and
            // not the plain MAC.
            return call.call == fake::FakeCentral::Call::connect && call.peripheral == "A1:B2:C3:D4:E5:F6";
        });
    }));
}
