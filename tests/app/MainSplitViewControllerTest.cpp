// The main view offscreen on fakes.
#include "app/MainViewFixture.h"
#include "app/ProgramMainView.h"

#include "pen/ble/BluetoothUuid.h"
#include "platform/LocalizedFormat.h"
#include "shell/Localization.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <QPushButton>

#include <thread>
#include <tuple>

using namespace quorvel;
using namespace quorvel::app;
using namespace quorvel::app::testing;
using namespace std::chrono_literals;

namespace {
// The compact MAC that the tests pass as disconnectedPenMac and expect back from connectingTryMac.
// The radio-side identifier used with it below, "A1:B2:C3:D4:E5:F6", has the same hex pairs in
// upper case, split by colons.
const std::string kMac = "a1b2c3d4e5f6";

// Runs what is queued on the main thread, and what that queues in turn.
void runPosted()
{
    // One processEvents round delivers only what was queued before it began. A handler that queues
    // more work needs further rounds, so five fixed rounds give a bounded depth of follow-up posts
    // rather than a wait until idle.
    for (int turn = 0; turn < 5; ++turn)
        QCoreApplication::processEvents();
}
} // namespace

// Hiding and showing the window again must not leave the view answering each notification twice.
// The two posts below must produce exactly one battery reload and one try-connect reply, so any
// doubled subscription would show up as an extra name.
TEST(MainSplitViewController, ShownTwiceItHandlesEachPostOnce)
{
    MainViewFixture f;
    auto& view = f.show();
    f.window->hide();
    f.window->show();
    // Lets the work queued by both shows run before the recorder is attached, so only replies to
    // the two posts below are counted.
    runPosted();

    PostedNames names(f.notifications, {"connectingTryPenIsExist", "penBatteryInfoShouldReload"});
    // The fixture's connected-pens hook returns this list for any account, so kMac now counts as a
    // connected pen.
    f.connectedPens = {kMac};
    f.notifications.post("mainSVCDisconnectedPenTryConnect", {{"disconnectedPenMac", kMac}});
    f.notifications.post("penSettingRequestFinished");
    runPosted();
    // The battery reload is expected before the try-connect reply, even though the try-connect
    // command was posted first.
    EXPECT_EQ(names.posted, (std::vector<std::string>{"penBatteryInfoShouldReload", "connectingTryPenIsExist"}));
    EXPECT_EQ(view.coordinator().coordinator().connectingTryMac(), kMac);
    // The window was set up each time, with the main menu in the status item.
    EXPECT_EQ(f.statusMenus, 2);
}

// A post from a worker thread must not run the view's handler on that thread. The change appears
// only after the main thread's events are processed.
TEST(MainSplitViewController, APostFromAnotherThreadIsHandledOnTheMainThread)
{
    MainViewFixture f;
    auto& view = f.show();
    std::thread poster([&] { f.notifications.post("mainSVCDisconnectedPenTryConnect", {{"disconnectedPenMac", kMac}}); });
    poster.join();
    // The poster has already joined, yet nothing is recorded. This shows the handler was queued
    // for the main thread rather than run during post.
    EXPECT_FALSE(view.coordinator().coordinator().connectingTryMac());
    runPosted();
    EXPECT_EQ(view.coordinator().coordinator().connectingTryMac(), kMac);
    // A command without its MAC does nothing.
    f.notifications.post("mainSVCDeregisterPen", {{"deregisterPenMac", std::int64_t{7}}});
    EXPECT_TRUE(f.records.changes().empty());
}

// Building the fixture with nullopt stores no lastLoginAccount, so the view falls back to "Guest".
// A guest keeps the battery poll but gets no synchronisation timer.
TEST(MainSplitViewController, AGuestGetsNoSynchronisationTickAndARunningOneSkipsATick)
{
    MainViewFixture guest(std::nullopt);
    auto& guestView = guest.show();
    EXPECT_EQ(guestView.lastLoginAccount(), "Guest");
    EXPECT_FALSE(guestView.timers().hasSyncTimer());
    EXPECT_TRUE(guestView.timers().hasBatteryTimer());

    MainViewFixture signedIn;
    signedIn.hasHandle = true;
    auto& view = signedIn.show();
    // With hasHandle true, the handle check succeeds during show, and synchronisation runs once
    // straight away.
    EXPECT_EQ(signedIn.synchronizer.runs, 1);
    signedIn.defaults.set("inkServerSynchronizeState", std::string("running"));
    // Ten virtual seconds reach the next tick. The timers test sees a second run after the same
    // advance once the state is "finished". Here the state reads "running", so the tick passes
    // without a run but the timer stays.
    signedIn.scheduler.advance(10s);
    EXPECT_EQ(signedIn.synchronizer.runs, 1);
    EXPECT_TRUE(view.timers().hasSyncTimer());
}

// Sleep sets isDisconnectAllPen and reports u1 to the slept-account hook. Wake clears the flag,
// posts four names in a fixed order, reattaches the coordinator's central delegate and starts a
// scan.
TEST(MainSplitViewController, SleepDisconnectsTheAccountsPensAndWakePostsItsFourNamesInOrder)
{
    MainViewFixture f;
    auto& view = f.show();
    view.goToSleepMode();
    EXPECT_TRUE(f.defaults.boolForKey("isDisconnectAllPen"));
    EXPECT_EQ(f.sleptAccounts, std::vector<std::string>{"u1"});

    // The delegate is cleared and the call log emptied first. The checks after waking can then
    // pass only if goToWakeMode itself restores the delegate and issues the scan.
    f.central->setDelegate(nullptr);
    f.radio->clearCalls();
    PostedNames names(f.notifications,
                      {"penListChanged", "managementTableShouldReload", "stopPenConnectingAnimation", "enablePenSearchButton"});
    view.goToWakeMode();
    EXPECT_EQ(names.posted, (std::vector<std::string>{"penListChanged", "managementTableShouldReload",
                                                      "stopPenConnectingAnimation", "enablePenSearchButton"}));
    EXPECT_FALSE(f.defaults.boolForKey("isDisconnectAllPen"));
    EXPECT_EQ(f.central->delegate(), view.coordinator().centralDelegate());
    EXPECT_EQ(f.radio->calls().back().call, pen::ble::fake::FakeCentral::Call::scan);
}

// After a loss while minimised, restoring the window swaps the pen-bound panels (info, name,
// password) for managementSVC and clears the flag. settingSVC stays, and so does the flag. Without
// a loss, nothing changes.
TEST(MainSplitViewController, RestoringTheWindowAfterALossLeavesNoPenPanelBehind)
{
    const struct {
        bool lostWhileMinimised;
        const char* panel;
        const char* after;
    } cases[] = {
        {true, "penInfoSVC", "managementSVC"},      {true, "penNameSettingVC", "managementSVC"},
        {true, "passwordSettingVC", "managementSVC"}, {true, "settingSVC", "settingSVC"},
        {false, "penInfoSVC", "penInfoSVC"},
    };
    for (const auto& c : cases) {
        MainViewFixture f;
        auto& view = f.show();
        view.rightPanel().install(c.panel);
        f.defaults.set("isDisconnectedWhenWindowMinimized", c.lostWhileMinimised);
        view.windowDidDeminiaturize();
        EXPECT_EQ(view.rightPanel().kind(), c.after) << c.panel;
        // reset is true only when the panel kind changed. For example, {true, "penInfoSVC",
        // "managementSVC"} gives reset true, so the flag is expected false. {true, "settingSVC",
        // "settingSVC"} gives reset false, so the flag stays true. Every false case expects false.
        const bool reset = std::string(c.after) != c.panel;
        EXPECT_EQ(f.defaults.boolForKey("isDisconnectedWhenWindowMinimized"), c.lostWhileMinimised && !reset) << c.panel;
    }
}

// Once the coordinator has been asked to connect one pen and drop another, four jobs are pending.
// removeTimers must clear every one of them, whichever part of the view scheduled it, and detach
// the central's delegate.
TEST(MainSplitViewController, AfterRemoveTimersNoTimerIsLeftAndTheCentralReportsNowhere)
{
    MainViewFixture f;
    f.hasHandle = true;
    auto& view = f.show();
    view.coordinator().tryConnectPen(kMac);
    view.coordinator().disconnectPenAndPreventAutoConnect("0a0b0c0d0e0f");
    EXPECT_EQ(f.scheduler.pendingCount(), 4u);
    view.removeTimers();
    EXPECT_EQ(f.scheduler.pendingCount(), 0u);
    EXPECT_EQ(f.central->delegate(), nullptr);
}

TEST(MainSplitViewController, TheAccountPopUpStandsInTheLeftPanelAndLeavingTheViewStopsItsTimers)
{
    MainViewFixture f;
    f.hasHandle = true;
    std::string account;
    // Records the account the view asks for and returns a named button, so findChild can prove the
    // pop-up was placed inside the view.
    f.accountPopUp = [&account](const std::string& shown) {
        account = shown;
        auto* button = new QPushButton;
        button->setObjectName(QStringLiteral("accountPopUpButton"));
        return button;
    };
    auto& view = f.show();
    EXPECT_EQ(account, "u1");
    EXPECT_TRUE(view.findChild<QPushButton*>(QStringLiteral("accountPopUpButton")));
    EXPECT_GT(f.scheduler.pendingCount(), 0u);
    leaveMainView(view);
    EXPECT_EQ(f.scheduler.pendingCount(), 0u);
}

TEST(MainSplitViewController, TheWindowIsSetUpAndItsFrameIsKept)
{
    MainViewFixture f;
    f.show();
    EXPECT_EQ(f.window->windowTitle(), "Quorvel");
    EXPECT_FALSE(f.window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(f.window->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_EQ(f.view->minimumSize(), QSize(1001, 700));
    EXPECT_EQ(f.view->maximumSize(), QSize(1201, 900));
    // Waits until the window is really shown before resizing, so the resize changes a live frame.
    test::processEventsUntil([&] { return f.window->isVisible(); });
    f.window->resize(1100, 800);
    // valueAs yields a value only when the stored setting is a byte vector, so this checks both
    // that the frame was saved and what type it was saved as.
    EXPECT_TRUE(platform::valueAs<std::vector<std::uint8_t>>(f.defaults.value("SavedWindowFrame")));
}

// Each appended pair of Hangul syllables is 6 bytes in UTF-8. The loop therefore ends at 3 + 6 ×
// 500 = 3003 bytes, past the 2048-byte cap the test checks.
TEST(MainSplitViewController, TheNoticeIsShownAsPlainTextOfAtMostTwoKilobytes)
{
    std::string notice = "<b>";
    while (notice.size() < 3000)
        notice += "공지";
    MainViewFixture f;
    f.notice = notice;
    f.show();
    test::processEventsUntil([&] { return !f.alerts->messages().isEmpty(); });
    ASSERT_EQ(f.alerts->messages().size(), 1);
    const std::string shown = f.alerts->messages().front().toStdString();
    EXPECT_LE(shown.size(), 2048u);
    // The shown text must be a byte prefix of the notice, with the "<b>" tag kept literally. This
    // means it was truncated, not rendered or stripped as markup.
    EXPECT_EQ(shown, notice.substr(0, shown.size()));
    EXPECT_EQ(shown.substr(0, 3), "<b>");

    // A fixture with an empty notice must show no alert at all.
    MainViewFixture quiet;
    quiet.show();
    runPosted();
    EXPECT_TRUE(quiet.alerts->messages().isEmpty());
}

// A recorded pen dropping while the main window is active is marked disconnected for u1. The view
// posts one management reload and shows the localized Dialog_disconnected alert.
TEST(MainSplitViewController, ALostPenAlertsInTheKeyWindowAndRefreshesItsManagementPanel)
{
    MainViewFixture f;
    auto& view = f.show();
    QApplication::setActiveWindow(f.window);
    PostedNames names(f.notifications, {"managementTableShouldReload"});
    // Ties kMac and account u1 to the radio identifier. This lets the disconnect below, which
    // names only that identifier, be traced back to the record.
    f.records.add(kMac, "u1", "A1:B2:C3:D4:E5:F6");
    f.radio->disconnectPeripheral({"A1:B2:C3:D4:E5:F6", "Zor Pen", pen::ble::PeripheralState::disconnected});
    test::processEventsUntil([&] { return !f.alerts->messages().isEmpty(); });
    EXPECT_EQ(f.records.changes(), std::vector<std::string>{"disconnected " + kMac + " u1"});
    EXPECT_EQ(names.posted, std::vector<std::string>{"managementTableShouldReload"});
    EXPECT_EQ(f.alerts->messages(), QStringList{QString::fromStdString(shell::localizedText("Dialog_disconnected"))});
    (void)view;
}

TEST(MainSplitViewController, AnAuthorisedPenIsAnnouncedAndItsLowLevelsAreSheetAlertsOnTheWindow)
{
    MainViewFixture f;
    f.defaults.set("notiWhenDeviceConnected", true);
    f.defaults.set("isBattryLevelNotiOn", true);
    f.show();
    f.records.add(kMac, "u1");
    pen::ble::AdvertisementData advertisement;
    advertisement.serviceUuids = std::vector{pen::ble::bluetoothUuid("19F1")};
    advertisement.manufacturerData = std::vector<std::uint8_t>{0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6};
    f.radio->advertise({"A1:B2:C3:D4:E5:F6", "Zor Pen", pen::ble::PeripheralState::disconnected}, advertisement);
    runPosted();
    f.radio->connectPeripheral(std::make_shared<pen::ble::fake::FakePeripheral>("A1:B2:C3:D4:E5:F6"));
    ASSERT_TRUE(test::processEventsUntil([&] { return f.hub->penForMacAddress(kMac).has_value(); }));
    const auto transport = f.hub->penForMacAddress(kMac)->transport;
    pen::PenSettingStruct setting;
    setting.battLevel = 20;
    setting.memoryUsed = 75;
    // The pen reports 20 battery and 75 memory used. The storage alert below is expected to show
    // 25, the remaining share of 100.
    transport->keepPenSetting(setting);

    // Authorisation is reported from another thread. All three alerts are still expected through
    // main-thread event processing.
    std::thread([&] { f.hub->penAuthorizedDelegate(true, pen::PenConnectingType::BT, transport); }).join();
    ASSERT_TRUE(test::processEventsUntil([&] { return f.alerts->shown().size() == 3; }));
    using Kind = fakes::ScriptedAlerts::Kind;
    const auto& shown = f.alerts->shown();
    EXPECT_EQ(shown[0].kind, Kind::notification);
    EXPECT_EQ(shown[0].message, shell::localized("Dialog_connectionSuccess"));
    // Both level alerts are sheets on the window titled "Quorvel", with the level substituted into
    // the localized text.
    for (const auto& [alert, key, level] : {std::tuple{shown[1], "Dialog_batteryLow", 20}, {shown[2], "Dialog_storageLow", 25}}) {
        EXPECT_EQ(alert.kind, Kind::sheet);
        EXPECT_EQ(alert.title, QStringLiteral("Quorvel"));
        EXPECT_EQ(alert.message, QString::fromStdString(platform::formatWithInteger(shell::localizedText(key), level)));
    }
    // The record first turns connected, then gets the radio identifier stored in quotes against
    // kMac.
    EXPECT_EQ(f.records.changes(),
              (std::vector<std::string>{"connected " + kMac + " u1", "uuid " + kMac + " \"A1:B2:C3:D4:E5:F6\""}));
}
