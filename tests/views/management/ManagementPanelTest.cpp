// The management panel in a right-panel host, on a temporary database, scripted alerts, the real
// central on the scripted radio, a hub with stand-in pens and the main view's coordinator for its
// pen commands; the main queue is pumped by hand.
#include "app/connection/CoordinatorDriver.h"
#include "app/connection/CoordinatorTestSupport.h"
#include "fakes/ScriptedAlerts.h"
#include "gallery/WidgetTests.h"
#include "pen/ble/CentralHelper.h"
#include "fakes/FakeBluetooth.h"
#include "pen/hub/HubTestSupport.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/MainQueue.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/NamesAndKeys.h"
#include "shell/window/RightItemHost.h"
#include "shell/Settings.h"
#include "shell/window/StoryboardFactory.h"
#include "store/RegisteredPens.h"
#include "store/StoreFixture.h"
#include "views/management/ManagementCells.h"
#include "views/management/ManagementSplitViewController.h"
#include "views/peninfo/PenInfoSplitViewController.h"
#include "views/register/PenRegisterViewController.h"

#include <gtest/gtest.h>

#include <QEnterEvent>
#include <QFrame>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

using namespace quorvel;
using namespace quorvel::views;
namespace names = shell::notification;
namespace ids = shell::storyboard;

namespace {

// Every post of the names the panel sends, with the MAC it carries.
class Posts {
public:
    // Subscribes one observer per watched name. An empty key records the bare name. Otherwise the
    // entry is the name, a space and the text under that key, such as "mainSVCDeregisterPen
    // 0a0b0c0d0e0f". If the key is set but the user info has no text for it, the bare name is
    // recorded.
    Posts(platform::NotificationCenter& center, std::vector<std::pair<std::string_view, std::string_view>> watched)
    {
        for (const auto& [name, key] : watched) {
            // The name is copied into a std::string so each recorded entry owns its text. The
            // handler captures this, so a Posts must stay where it was built while its observers
            // live.
            observers_.emplace_back(center, std::string(name), [this, name = std::string(name), key](const auto& n) {
                const auto mac = key.empty() ? std::nullopt : shell::userInfoText(n.userInfo, key);
                posted.push_back(mac ? name + " " + *mac : name);
            });
        }
    }
    // Counts exact matches only, so "penListChanged" does not match an entry that carries a MAC.
    int count(const std::string& entry) const { return static_cast<int>(std::ranges::count(posted, entry)); }
    std::vector<std::string> posted;

private:
    // Held as members, so the subscriptions last exactly as long as this Posts.
    std::vector<platform::ScopedObserver> observers_;
};

class ManagementPanelTest : public store::test::StoreTest {
protected:
    // The store comes first so the database exists before anything reads it. The queue is made
    // before any panel can post to it.
    void SetUp() override
    {
        StoreTest::SetUp();
        test::widgetApplication();
        queue = std::make_unique<platform::ManualMainQueue>();
        // Pens are read for this account. The first test adds a pen for "other" that never
        // appears, and the driver below is made for the same "u1".
        defaults.set("lastLoginAccount", std::string("u1"));
        // The panel is built only when the host installs it. Its two pen commands go to the
        // coordinator driver: letting go of one pen, and requesting stored note lists for several.
        storyboard.registerMaker(ids::managementSVC, [this] {
            auto* panel = new ManagementSplitViewController(
                {notifications, defaults, *hub, *central, *alerts, storyboard, store::getMyPenList, store::isPenExist});
            panel->setPenCommands({[this](const std::string& mac) { driver->letGoOfPen(mac); },
                                   [this](const std::vector<std::string>& macs) { driver->requestStoredNoteLists(macs); }});
            return panel;
        });
    }
    void TearDown() override
    {
        // The window, its host and panel go first. Flushing deferred deletes then destroys ended
        // sheets and replaced panels while the queue and database they use still exist.
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        queue.reset();
        StoreTest::TearDown();
    }

    // The panel as the main view holds it: the right panel of a shown window.
    ManagementSplitViewController& show()
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        host = new shell::RightItemHost(
            [this](std::string_view identifier) { return storyboard.instantiate(identifier); }, window.get());
        layout->addWidget(host);
        host->install(ids::managementSVC);
        window->resize(800, 600);
        window->show();
        queue->pump();
        return panel();
    }
    // Valid only while the host holds a management panel. Once it swaps to the information panel,
    // the selection test keeps its own QPointer to the old one.
    ManagementSplitViewController& panel() { return *qobject_cast<ManagementSplitViewController*>(host->panel()); }

    // Registers the pen with the hub and returns its transport, so a test can count disconnects. A
    // battery level is narrowed to uint8_t and kept as the pen's setting.
    std::shared_ptr<pen::testing::FakeTransport> connectPen(const std::string& mac, std::optional<int> battery = {})
    {
        auto transport = std::make_shared<pen::testing::FakeTransport>(mac);
        hub->registerPen(mac, {transport, std::make_shared<pen::testing::FakeParser>(), ""});
        if (battery) {
            pen::PenSettingStruct setting;
            setting.battLevel = static_cast<std::uint8_t>(*battery);
            transport->keepPenSetting(setting);
        }
        return transport;
    }
    QPushButton& button(int row, const char* name)
    {
        // Rows include spacers, so with one connected pen first, row 0 is that pen, row 1 its
        // spacer and row 2 the next pen.
        return *panel().cellAt(row)->findChild<QPushButton*>(QLatin1String(name));
    }
    // Uses the widget's own hidden flag, not isVisible, so a child reads as shown even when an
    // ancestor is hidden.
    bool shown(const char* name) { return !panel().findChild<QWidget*>(QLatin1String(name))->isHidden(); }
    std::vector<int> cellHeights()
    {
        std::vector<int> heights;
        // Walks rows until cellAt returns null, so the result has one height per built cell.
        for (int row = 0; panel().cellAt(row); ++row)
            heights.push_back(panel().cellAt(row)->height());
        return heights;
    }

    // Held by pointer so TearDown can destroy it after the widgets and before the store.
    std::unique_ptr<platform::ManualMainQueue> queue;
    // A single manual scheduler is passed to the central and twice to the driver. Timed work runs
    // only when a test drives it.
    platform::ManualScheduler scheduler;
    platform::NotificationCenter notifications;
    platform::InMemoryUserDefaults defaults;
    std::shared_ptr<fakes::ScriptedAlerts> alerts = std::make_shared<fakes::ScriptedAlerts>();
    std::shared_ptr<pen::ble::fake::FakeCentral> radio = std::make_shared<pen::ble::fake::FakeCentral>();
    // The real central on the scripted radio, so radio->setState reaches the panel and sheet
    // through it.
    std::shared_ptr<pen::ble::CentralHelper> central = pen::ble::CentralHelper::make(radio, scheduler);
    std::shared_ptr<pen::ZorPenHelper> hub = std::make_shared<pen::ZorPenHelper>();
    app::testing::FakePenRecords records;
    app::testing::FakeCoordinatorShell coordinatorShell;
    std::shared_ptr<app::CoordinatorDriver> driver = app::CoordinatorDriver::make(
        "u1", {*central, *hub, scheduler, scheduler, records, coordinatorShell, defaults, notifications});
    // The management panel; a test adds the information panel.
    shell::StoryboardFactory storyboard;
    std::unique_ptr<QWidget> window;
    shell::RightItemHost* host = nullptr;
    // Declared after notifications, so it subscribes to a center that already exists and is
    // destroyed before that center.
    Posts posts{notifications,
                {{names::penListChanged, ""},
                 {names::splitViewItemChangedToPenInfo, shell::userInfoKey::mac},
                 {names::mainSVCDisconnectPenAndPreventAutoConnect, shell::userInfoKey::disconnectPenMac},
                 {names::mainSVCDisconnectedPenTryConnect, shell::userInfoKey::disconnectedPenMac},
                 {names::mainSVCDeregisterPen, shell::userInfoKey::deregisterPenMac}}};
};

} // namespace

TEST_F(ManagementPanelTest, TheTableFollowsTheStoreAndTheNoPenBoxShowsWithoutPens)
{
    show();
    // With no pens, no rows are built, and only the empty box is visible.
    EXPECT_TRUE(panel().rows().empty());
    EXPECT_TRUE(shown("noPenBox"));
    EXPECT_FALSE(shown("penExistBox"));
    EXPECT_EQ(posts.count("penListChanged"), 1) << "the first rebuild";

    // One disconnected pen, three connected ones and one of another account. The expected heights
    // read as three connected rows of 86 split by spacers of 10, a spacer of 20 after the last
    // connected pen, then D at 44. E is absent.
    store::addMyPen("u1", "0000000000d4", "D", false, "");
    for (const char* mac : {"0000000000a1", "0000000000b2", "0000000000c3"})
        store::addMyPen("u1", mac, mac, true, "");
    store::addMyPen("other", "0000000000e5", "E", true, "");
    // The reload rebuilds without a pump and posts penListChanged a second time.
    notifications.post(names::managementTableShouldReload);
    EXPECT_EQ(cellHeights(), (std::vector<int>{86, 10, 86, 10, 86, 20, 44}));
    EXPECT_FALSE(shown("noPenBox"));
    EXPECT_TRUE(shown("penExistBox"));
    EXPECT_EQ(posts.count("penListChanged"), 2);
}

TEST_F(ManagementPanelTest, ObserversAreRegisteredOncePerShowing)
{
    show();
    // Each hide and show could add observers. One reload afterwards must produce exactly one
    // penListChanged, not one per showing.
    for (int showing = 0; showing < 3; ++showing) {
        window->hide();
        window->show();
    }
    posts.posted.clear();
    notifications.post(names::managementTableShouldReload);
    EXPECT_EQ(posts.posted, std::vector<std::string>{"penListChanged"});
}

TEST_F(ManagementPanelTest, ThePenBeingConnectedKeepsItsStateUntilTheAttemptEnds)
{
    store::addMyPen("u1", "0000000000cc", "C", false, "");
    store::addMyPen("u1", "0000000000dd", "D", false, "");
    show();
    // Collects each row's connect title and whether it is enabled. Both rows are pens, since
    // neither pen is connected and so no spacer is built.
    const auto states = [this] {
        std::vector<std::string> shown;
        for (int row : {0, 1}) {
            auto& connect = button(row, "connectPenButton");
            shown.push_back(connect.text().toStdString() + (connect.isEnabled() ? " enabled" : " disabled"));
        }
        return shown;
    };
    const std::vector<std::string> idle{"Quorvel_Button_connect enabled", "Quorvel_Button_connect enabled"};
    const std::vector<std::string> connectingC{"Quorvel_Button_connecting disabled", "Quorvel_Button_connect enabled"};

    // Without a text MAC, nothing changes.
    notifications.post(names::connectingTryPenIsExist);
    // A number under the key is not a text MAC, so it is ignored like the post with no user info
    // before it.
    notifications.post(names::connectingTryPenIsExist, {{"connectingTryMac", std::int64_t{12}}});
    EXPECT_FALSE(panel().connectingTryMac());
    EXPECT_EQ(states(), idle);

    notifications.post(names::connectingTryPenIsExist, {{"connectingTryMac", std::string("0000000000cc")}});
    EXPECT_EQ(states(), connectingC);
    // Neither a battery reload nor a table rebuild drops the pen being connected. Only
    // connectingTryPenIsNotExist ends it.
    notifications.post(names::penBatteryInfoShouldReload);
    EXPECT_EQ(states(), connectingC);
    notifications.post(names::managementTableShouldReload);
    EXPECT_EQ(states(), connectingC);
    notifications.post(names::connectingTryPenIsNotExist);
    EXPECT_EQ(states(), idle);
}

TEST_F(ManagementPanelTest, DisconnectAndDeregisterAskFirstAndPostThePlainMac)
{
    store::addMyPen("u1", "a1b2c3d4e5f6", "Connected", true, "");
    store::addMyPen("u1", "0a0b0c0d0e0f", "Resting", false, "");
    show();
    // Row 2 is the resting pen, because row 1 is the spacer after the connected pen. Each post
    // carries the stored MAC, lowercase and without colons.
    const struct {
        int row;
        const char* button;
        const char* question;
        std::string posted;
    } commands[] = {
        {0, "disconnectPenButton", "Dialog_checkDisconnect", "mainSVCDisconnectPenAndPreventAutoConnect a1b2c3d4e5f6"},
        {2, "deregisterPenButton", "Dialog_checkUnRegister", "mainSVCDeregisterPen 0a0b0c0d0e0f"},
    };
    for (const auto& command : commands) {
        SCOPED_TRACE(command.button);
        posts.posted.clear();
        // The first click is answered Cancel and must post nothing. The second is answered OK and
        // must post exactly one entry.
        alerts->answerNext(false);
        button(command.row, command.button).click();
        EXPECT_TRUE(posts.posted.empty()) << "Cancel posts nothing";
        ASSERT_FALSE(alerts->shown().empty());
        EXPECT_EQ(alerts->shown().back().message, QLatin1String(command.question));
        EXPECT_EQ(alerts->shown().back().buttons, (QStringList{QStringLiteral("Dialog_OK"), QStringLiteral("Dialog_Cancel")}));
        alerts->answerNext(true);
        button(command.row, command.button).click();
        EXPECT_EQ(posts.posted, std::vector<std::string>{command.posted});
    }
}

TEST_F(ManagementPanelTest, ConnectAsksNothingAndPostsOnTheNextTurn)
{
    store::addMyPen("u1", "0a0b0c0d0e0f", "Resting", false, "");
    show();
    posts.posted.clear();
    // The click is handled on a later turn of the main queue, so nothing is posted until the pump,
    // and no alert is shown.
    button(0, "connectPenButton").click();
    EXPECT_TRUE(posts.posted.empty());
    queue->pump();
    EXPECT_EQ(posts.posted, std::vector<std::string>{"mainSVCDisconnectedPenTryConnect 0a0b0c0d0e0f"});
    EXPECT_TRUE(alerts->shown().empty());
}

TEST_F(ManagementPanelTest, SelectingAConnectedPenOpensItsInformationPanelAndTheOldPanelOnlyPosts)
{
    store::addMyPen("u1", "a1b2c3d4e5f6", "Connected", true, "");
    store::addMyPen("u1", "0a0b0c0d0e0f", "Resting", false, "");
    show();
    posts.posted.clear();
    // Spacers and disconnected pens open nothing.
    QTest::mouseClick(panel().cellAt(2), Qt::LeftButton, {}, QPoint(5, 5));
    panel().tableViewSelectionDidChange(1);
    panel().tableViewSelectionDidChange(-1);
    EXPECT_TRUE(posts.posted.empty());

    // Without the information panel in the factory nothing is replaced.
    QTest::mouseClick(panel().cellAt(0), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(posts.posted, std::vector<std::string>{"splitViewItemChangedToPenInfo a1b2c3d4e5f6"});
    EXPECT_EQ(host->kind(), ids::managementSVC);

    const auto credentials = shell::CredentialStore::makeInMemory();
    views::registerPenInfoMaker(
        storyboard, {notifications, defaults, scheduler, *hub, *credentials, *alerts, storyboard, nullptr, "", {}});
    // The QPointer shows whether the replaced panel has been deleted. It stays alive until
    // deferred deletes are flushed.
    const QPointer<ManagementSplitViewController> old(&panel());
    QTest::mouseClick(old->cellAt(0), Qt::LeftButton, {}, QPoint(5, 5));
    EXPECT_EQ(host->kind(), ids::penInfoSVC);
    EXPECT_EQ(qobject_cast<PenInfoSplitViewController*>(host->panel())->penInfoMac(), "a1b2c3d4e5f6");

    // Until it is gone, the replaced panel hears a reload and only hands it on.
    ASSERT_TRUE(old);
    // The old panel had three rows: connected pen, spacer and resting pen. After "New" is added
    // and a reload is posted, it still has three. It handed on penListChanged without rebuilding
    // its rows.
    store::addMyPen("u1", "0000000000cc", "New", false, "");
    posts.posted.clear();
    notifications.post(names::managementTableShouldReload);
    EXPECT_EQ(posts.posted, std::vector<std::string>{"penListChanged"});
    EXPECT_EQ(old->rows().size(), 3u);
}

TEST_F(ManagementPanelTest, TheRegisterSheetsEndingDecidesWhatFollows)
{
    store::addMyPen("u1", "0000000000dd", "D", false, "");
    // The transport counts disconnects, showing whether the driver let go of this pen.
    const auto pending = connectPen("0000000000dd");
    show();
    const auto open = [this] {
        // The sheet that ended before is gone first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        panel().findChild<QPushButton*>(QStringLiteral("deviceSearchButton"))->click();
        queue->pump();
        auto* sheet = window->findChild<PenRegisterViewController*>();
        EXPECT_TRUE(panel().findChild<QProgressBar*>(QStringLiteral("progressIndicator"))->isVisible());
        return sheet;
    };

    // Marks dd as the pen being connected, so ending the sheet can decide whether to let it go.
    notifications.post(names::connectingTryPenIsExist, {{"connectingTryMac", std::string("0000000000dd")}});
    // OK ends the sheet without touching the pending pen and hides the busy bar.
    open()->endSheet(shell::SheetResponse::OK);
    EXPECT_EQ(pending->disconnects, 0);
    EXPECT_FALSE(shown("progressIndicator"));

    // Closing through the close button lets go of dd through the panel's pen command. Its
    // transport then counts one disconnect.
    open()->closeButtonAction();
    EXPECT_EQ(pending->disconnects, 1) << "Cancel lets go of the pen being connected";
    EXPECT_FALSE(shown("progressIndicator"));

    // Ended from outside: the table is read again.
    store::addMyPen("u1", "0000000000ee", "E", false, "");
    // Stop rebuilds the table, so the new pen appears: two disconnected pens make two rows and no
    // spacers. The pending pen is left alone.
    open()->endSheet(shell::SheetResponse::Stop);
    EXPECT_EQ(panel().rows().size(), 2u);
    EXPECT_EQ(pending->disconnects, 1);
}

// The busy bar beside the search button tells of a search: none while the register sheet says
// Bluetooth is off or missing, and again once the sheet searches.
TEST_F(ManagementPanelTest, TheBusyBarShowsOnlyWhileTheRegisterSheetCanSearch)
{
    using State = pen::ble::CentralState;
    show();
    // The radio's state is pumped through the central before the sheet opens, so the sheet starts
    // with Bluetooth off.
    radio->setState(State::poweredOff);
    queue->pump();
    panel().findChild<QPushButton*>(QStringLiteral("deviceSearchButton"))->click();
    queue->pump();
    auto* sheet = window->findChild<PenRegisterViewController*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(shown("progressIndicator"));

    // Each state is pumped before checking, so the bar follows the sheet's latest report. Only
    // poweredOn shows it.
    const std::pair<State, bool> steps[] = {
        {State::poweredOn, true}, {State::unsupported, false}, {State::unauthorized, false}, {State::poweredOn, true}};
    for (const auto& [state, busy] : steps) {
        SCOPED_TRACE(static_cast<int>(state));
        radio->setState(state);
        queue->pump();
        EXPECT_EQ(shown("progressIndicator"), busy);
    }
    // A report still queued when the sheet closes brings it back no more.
    radio->setState(State::poweredOff);
    queue->pump();
    // poweredOn is set but not pumped before the sheet closes. The pump after closing delivers
    // that stale report, and the bar must stay hidden.
    radio->setState(State::poweredOn);
    sheet->closeButtonAction();
    queue->pump();
    EXPECT_FALSE(shown("progressIndicator"));
}

TEST_F(ManagementPanelTest, TheSearchButtonFollowsTheMainViewOnTheNextTurn)
{
    show();
    auto& search = *panel().findChild<QPushButton*>(QStringLiteral("deviceSearchButton"));
    notifications.post(names::disablePenSearchButton);
    // The post only schedules the change, so the button is still enabled until the queue is
    // pumped.
    EXPECT_TRUE(search.isEnabled());
    queue->pump();
    EXPECT_FALSE(search.isEnabled());
    notifications.post(names::enablePenSearchButton);
    queue->pump();
    EXPECT_TRUE(search.isEnabled());
}

TEST_F(ManagementPanelTest, RowsLightUpUnderThePointerAndOnlyConnectedOnesShowAHand)
{
    store::addMyPen("u1", "a1b2c3d4e5f6", "Connected", true, "");
    store::addMyPen("u1", "0a0b0c0d0e0f", "Resting", false, "");
    // 57 is stored as the pen's battery setting, which the row shows as "57%".
    connectPen("a1b2c3d4e5f6", 57);
    show();
    EXPECT_EQ(panel().rows()[0].batteryText, "57%");
    // Row 0 is the connected pen and row 2 the resting one, with the spacer between them.
    for (const auto& [row, hand] : {std::pair(0, true), std::pair(2, false)}) {
        auto* cell = static_cast<ManagementPenRowView*>(panel().cellAt(row));
        const QPointF inside(5, 5);
        QEnterEvent enter(inside, inside, cell->mapToGlobal(inside));
        QCoreApplication::sendEvent(cell, &enter);
        EXPECT_TRUE(cell->isHovered());
        // WA_SetCursor is checked because cursor() reports an inherited shape when the cell sets
        // none.
        EXPECT_EQ(cell->testAttribute(Qt::WA_SetCursor) && cell->cursor().shape() == Qt::PointingHandCursor, hand);
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(cell, &leave);
        EXPECT_FALSE(cell->isHovered());
        // After leaving, the hand is gone from the connected row as well.
        EXPECT_NE(cell->cursor().shape(), Qt::PointingHandCursor);
    }
}
