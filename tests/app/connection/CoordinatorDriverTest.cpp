// The driver on virtual time: timers, the central's reports through the adapter, the hub.
#include "app/connection/DriverFixture.h"
#include "pen/hub/HubTestSupport.h"
#include "pen/hub/OfflineDataHelper.h"

#include <thread>

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::app;
using namespace quorvel::app::testing;
using namespace std::chrono_literals;

namespace {
// kMacBytes is the form advertise() takes and kMac the string that records, the hub and the driver
// are keyed by; the tests use both for the same pen, with kUuid as the identifier its peripheral
// reports.
const std::vector<std::uint8_t> kMacBytes{0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6};
const std::string kMac = "a1b2c3d4e5f6";
const std::string kUuid = "A1:B2:C3:D4:E5:F6";

// Fixture members used below (records, radio, hub, scheduler, mainQueue, shell, driver, central)
// come from DriverFixture; each test starts from a fresh fixture.
class CoordinatorDriverTest : public ::testing::Test, protected DriverFixture {
protected:
    // A pen of the account found, connected and in the hub, its parser a fake that keeps its requests.
    std::shared_ptr<pen::testing::FakeParser> connectPen()
    {
        // The pen is added to account u1 before it advertises, and each pump runs what the
        // advertisement and the connection queued on the main queue, so the hub has the pen by the
        // time it is looked up.
        records.add(kMac, "u1");
        advertise(kMacBytes, kUuid);
        mainQueue.pump();
        radio->connectPeripheral(std::make_shared<pen::ble::fake::FakePeripheral>(kUuid));
        mainQueue.pump();
        auto parser = std::make_shared<pen::testing::FakeParser>();
        // EXPECT_TRUE rather than ASSERT_TRUE because gtest's ASSERT macros only work in functions
        // returning void; without a link the parser is still returned but nothing is registered.
        const auto link = hub->penForMacAddress(kMac);
        EXPECT_TRUE(link);
        if (link)
            hub->registerPen(kMac, {link->transport, parser, {}});
        return parser;
    }
    // The pen's password request as its parser reports it.
    void passwordRequest(std::uint8_t retryCount)
    {
        // Only validity and the retry count are set. The message is delivered as if from kMac's
        // transport, so connectPen must have run first.
        pen::PenPasswordStruct request;
        request.isValid = true;
        request.retryCount = retryCount;
        hub->handlePenMessage(pen::ZorPenMessage::penPasswordRequest(request), pen::PenConnectingType::BT,
                              hub->penForMacAddress(kMac)->transport);
    }
};
} // namespace

// With no pen advertising, the attempt can only end by its timer.
TEST_F(CoordinatorDriverTest, AnAttemptTimesOutTenSecondsAfterItsStartAndANewAttemptReplacesTheTimer)
{
    driver->tryConnectPen(kMac);
    scheduler.advance(9999ms);
    mainQueue.pump();
    // At 9999 ms nothing has fired yet.
    EXPECT_TRUE(shell.lines().empty());
    scheduler.advance(1ms);
    mainQueue.pump();
    // The alert comes at exactly 10000 ms.
    EXPECT_EQ(shell.lines(), std::vector<std::string>{"alert Dialog_connectionFail"});
    // The timer that fired is gone, not rescheduled.
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // A registered pen takes over a pending attempt; its authorisation leaves that attempt's timer,
    // which the next attempt replaces.
    records.add(kMac, "u1");
    // Timeline: this attempt starts at t, the registered pen appears at t+5s, and the next attempt
    // also starts at t+5s.
    driver->tryConnectPen("0a0b0c0d0e0f");
    scheduler.advance(5s);
    advertise(kMacBytes, kUuid);
    mainQueue.pump();
    driver->authorised();
    driver->tryConnectPen("112233445566");
    // One pending timer, not two, so the new attempt replaced the timer left behind by the first.
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    // The first attempt's timer would have fired at t+10s, 5 s into this wait; the count stays at
    // the one alert from the first part.
    scheduler.advance(9999ms);
    mainQueue.pump();
    EXPECT_EQ(shell.lines().size(), 1u);
    scheduler.advance(1ms);
    mainQueue.pump();
    // The second alert arrives only 10 s after the second attempt started.
    EXPECT_EQ(shell.lines().size(), 2u);
}

TEST_F(CoordinatorDriverTest, AnAttemptAsksTheCentralWhetherBluetoothIsThereWhenItStartsAndWhenItTimesOut)
{
    // Powered off at the start: the alert is shown at once and no timeout is scheduled.
    radio->setState(pen::ble::CentralState::poweredOff);
    driver->tryConnectPen(kMac);
    mainQueue.pump();
    EXPECT_EQ(shell.lines(), std::vector<std::string>{"alert Dialog_bluetoothUnavailable"});
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "no 10-second wait";

    radio->setState(pen::ble::CentralState::poweredOn);
    driver->tryConnectPen(kMac);
    // Bluetooth goes away halfway through the 10 s wait; at timeout the central is asked again.
    scheduler.advance(5s);
    radio->setState(pen::ble::CentralState::poweredOff);
    scheduler.advance(5s);
    mainQueue.pump();
    // The timeout therefore reports Bluetooth missing rather than a connection failure.
    EXPECT_EQ(shell.lines(), std::vector<std::string>(2, "alert Dialog_bluetoothUnavailable"));
    // The pen's retry counter is expected at 0 after this timeout.
    EXPECT_EQ(driver->coordinator().disconnectedPenConnectingReTryCount().at(kMac), 0);
}

TEST_F(CoordinatorDriverTest, ABlockedPenIsSkippedForThirtySecondsAndReconnectedWithinASecondOfTheSweep)
{
    records.add(kMac, "u1");
    const auto t0 = scheduler.now();
    driver->disconnectPenAndPreventAutoConnect(kMac);
    std::optional<platform::Duration> connectedAfter;
    // Advertises every 500 ms for at most 80 steps (40 s) and stops at the first connect. The
    // first connect must fall between 30 and 31 s after the block, since a 500 ms advertisement
    // always follows the unblocking sweep within a second.
    for (int step = 1; step <= 80 && !connectedAfter; ++step) {
        scheduler.advance(500ms);
        advertise(kMacBytes, kUuid);
        mainQueue.pump();
        if (!connects().empty())
            connectedAfter = std::chrono::duration_cast<platform::Duration>(scheduler.now() - t0);
    }
    ASSERT_TRUE(connectedAfter);
    EXPECT_GE(*connectedAfter, 30s);
    EXPECT_LE(*connectedAfter, 31s);
    EXPECT_EQ(connects(), std::vector<std::string>{kUuid});
    // The sweep stopped with the list empty.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(CoordinatorDriverTest, AReconnectCommandLiftsTheBlockAtOnce)
{
    records.add(kMac, "u1");
    driver->disconnectPenAndPreventAutoConnect(kMac);
    scheduler.advance(2s);
    // Two seconds into a 30 s block, a direct attempt for the same MAC lets the very next
    // advertisement connect.
    driver->tryConnectPen(kMac);
    advertise(kMacBytes, kUuid);
    mainQueue.pump();
    EXPECT_EQ(connects(), std::vector<std::string>{kUuid});
}

TEST_F(CoordinatorDriverTest, AfterStoppingNoTimerIsLeftAndTheCentralReportsNowhere)
{
    driver->tryConnectPen(kMac);
    driver->disconnectPenAndPreventAutoConnect("0a0b0c0d0e0f");
    // One timer for the attempt's timeout and one for the blocked-pen sweep.
    EXPECT_EQ(scheduler.pendingCount(), 2u);
    driver->stop();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    // Stopping also detaches the driver from the central.
    EXPECT_EQ(central->delegate(), nullptr);
}

TEST_F(CoordinatorDriverTest, TheCentralRoleCanBeHandedBackAndReportsForAGoneViewAreDropped)
{
    records.add(kMac, "u1");
    // The driver's delegate is the one installed on the central.
    const auto ours = central->delegate();
    ASSERT_EQ(ours, driver->centralDelegate());
    // A sheet borrows the role, then gives back what it found.
    central->setDelegate(nullptr);
    // After handing the role back, a report still leads to a connect.
    central->setDelegate(ours);
    advertise(kMacBytes, kUuid);
    mainQueue.pump();
    EXPECT_EQ(connects().size(), 1u);

    // Holds the delegate so it outlives the driver.
    const auto held = driver->centralDelegate();
    driver->stop();
    driver.reset();
    central->setDelegate(held);
    advertise(kMacBytes, kUuid);
    // The report still queues one task on the main queue, but with the driver gone it connects
    // nothing.
    EXPECT_EQ(mainQueue.pump(), 1);
    EXPECT_EQ(connects().size(), 1u);
}

TEST_F(CoordinatorDriverTest, ATrueAuthorisationFromAParsingQueueEndsTheAttemptOnTheMainThread)
{
    records.add(kMac, "u1");
    advertise(kMacBytes, kUuid);
    mainQueue.pump();
    auto device = std::make_shared<pen::ble::fake::FakePeripheral>(kUuid);
    radio->connectPeripheral(device);
    mainQueue.pump();
    ASSERT_TRUE(hub->penForMacAddress(kMac));
    EXPECT_EQ(driver->coordinator().connectingTryMac(), kMac);

    // The authorisation is reported off the main thread with no transport.
    std::thread parsingQueue([&] { hub->penAuthorizedDelegate(true, pen::PenConnectingType::BT, nullptr); });
    parsingQueue.join();
    // Until the main queue runs, the attempt is untouched.
    EXPECT_EQ(driver->coordinator().connectingTryMac(), kMac);
    mainQueue.pump();
    // After the pump, both the attempt's MAC and peripheral are cleared.
    EXPECT_FALSE(driver->coordinator().connectingTryMac());
    EXPECT_FALSE(driver->coordinator().connectingTryPeripheral());
}

TEST_F(CoordinatorDriverTest, EveryLossReachesTheHubAndAHandledOneMarksTheRecordAndRescans)
{
    records.add(kMac, "u1");
    advertise(kMacBytes, kUuid);
    mainQueue.pump();
    radio->connectPeripheral(std::make_shared<pen::ble::fake::FakePeripheral>(kUuid));
    mainQueue.pump();
    driver->authorised();
    // Clearing the recorded calls makes calls().back() below reflect only what the loss triggered.
    radio->clearCalls();

    radio->disconnectPeripheral({kUuid, "Zor Pen", pen::ble::PeripheralState::disconnected});
    mainQueue.pump();
    // The loss is expected to mark the record disconnected, end sheets before alerting, and
    // finally scan again.
    EXPECT_EQ(records.changes(), std::vector<std::string>{"disconnected " + kMac + " u1"});
    EXPECT_EQ(shell.lines(), (std::vector<std::string>{"end sheets", "alert Dialog_disconnected"}));
    EXPECT_EQ(radio->calls().back().call, pen::ble::fake::FakeCentral::Call::scan);
}

TEST_F(CoordinatorDriverTest, EachPasswordRequestIsHandledWithTheRetryCountOfItsOwnRequest)
{
    const auto parser = connectPen();
    // Keyed "<account>_<mac>", the same form FakeCoordinatorShell builds.
    shell.passwords["u1_" + kMac] = "5826";
    // Two requests on the parsing queue before the main thread handles either.
    std::thread parsingQueue([&] {
        passwordRequest(0);
        passwordRequest(1);
    });
    parsingQueue.join();
    // Neither request has been handled before the main queue runs.
    EXPECT_TRUE(parser->calls().empty());
    mainQueue.pump();
    // The first sent the stored password; the second, a refusal, asked the user.
    EXPECT_EQ(parser->calls(), std::vector<std::string>{"comparePassword 5826"});
    EXPECT_EQ(shell.lines(), (std::vector<std::string>{"remove password u1_" + kMac, "password sheet " + kMac}));
    // removePassword also cleared the fake's map.
    EXPECT_FALSE(shell.storedPassword("u1", kMac));
}

TEST_F(CoordinatorDriverTest, AStoppedSheetLetsItsPenGoQuietlyWhileAnotherPensLossIsHandled)
{
    const std::string macB = "0a0b0c0d0e0f";
    const std::string uuidB = "0A:0B:0C:0D:0E:0F";
    // The uuid lets getPenMac map uuidB back to macB when its loss is reported.
    records.add(macB, "u1", uuidB);
    connectPen();
    passwordRequest(0);
    mainQueue.pump();
    ASSERT_EQ(shell.sheets.size(), 1u);
    // Ending kMac's password sheet with Stop is expected to make kMac's next loss go unrecorded.
    shell.sheets[0](CoordinatorShell::SheetEnd::Stop);
    mainQueue.pump();

    radio->disconnectPeripheral({kUuid, "Zor Pen", pen::ble::PeripheralState::disconnected});
    mainQueue.pump();
    // kMac's loss changes no record and adds no line.
    EXPECT_EQ(records.changes(), std::vector<std::string>{});
    radio->disconnectPeripheral({uuidB, "Zor Pen", pen::ble::PeripheralState::disconnected});
    mainQueue.pump();
    // macB's loss in the meantime is handled in full.
    EXPECT_EQ(records.changes(), std::vector<std::string>{"disconnected " + macB + " u1"});
    EXPECT_EQ(shell.lines(), (std::vector<std::string>{"remove password u1_" + kMac, "password sheet " + kMac,
                                                       "end sheets", "alert Dialog_disconnected"}));

    // The pen's next sheet makes its loss news again.
    passwordRequest(0);
    mainQueue.pump();
    // The second sheet presented sits at index 1; ending it with Continue makes kMac's loss
    // recorded again.
    shell.sheets[1](CoordinatorShell::SheetEnd::Continue);
    radio->disconnectPeripheral({kUuid, "Zor Pen", pen::ble::PeripheralState::disconnected});
    mainQueue.pump();
    EXPECT_EQ(records.changes().back(), "disconnected " + kMac + " u1");
}

TEST_F(CoordinatorDriverTest, AnAuthorisedPenIsMarkedConnectedAskedForItsProfileAndTheScanStops)
{
    const auto parser = connectPen();
    std::thread parsingQueue([&] { hub->penAuthorizedDelegate(true, pen::PenConnectingType::BT, nullptr); });
    parsingQueue.join();
    mainQueue.pump();
    // Authorisation marks the pen connected and then stores its uuid, in that order.
    EXPECT_EQ(records.changes(), (std::vector<std::string>{"connected " + kMac + " u1", "uuid " + kMac + " \"" + kUuid + "\""}));
    ASSERT_FALSE(parser->calls().empty());
    // rfind with position 0 tests that the first call starts with "profile".
    EXPECT_EQ(parser->calls().front().rfind("profile", 0), 0u);
    EXPECT_FALSE(driver->coordinator().connectingTryMac());
    // The last central call is expected to stop the scan.
    EXPECT_EQ(radio->calls().back().call, pen::ble::fake::FakeCentral::Call::stopScan);
}

TEST_F(CoordinatorDriverTest, TheManagementPanelsCommandsReachThePens)
{
    const auto offline = std::make_shared<pen::OfflineDataHelper>(hub);
    // A second driver for account u1 on the same ports plus an OfflineDataHelper; the fixture's
    // driver is used at the end as the one without it.
    const auto panelDriver = CoordinatorDriver::make(
        "u1", {*central, *hub, scheduler, scheduler, records, shell, defaults, notifications, offline});
    const auto first = std::make_shared<pen::testing::FakeTransport>("0000000000a1");
    const auto second = std::make_shared<pen::testing::FakeTransport>("0000000000a2");
    const auto firstParser = std::make_shared<pen::testing::FakeParser>();
    const auto secondParser = std::make_shared<pen::testing::FakeParser>();
    hub->registerPen("0000000000a1", {first, firstParser, ""});
    hub->registerPen("0000000000a2", {second, secondParser, ""});

    // Only the named pen's transport disconnects; an unknown MAC disconnects neither.
    panelDriver->letGoOfPen("0000000000a2");
    panelDriver->letGoOfPen("00000000ffff");  // unknown: nothing
    EXPECT_EQ(first->disconnects, 0);
    EXPECT_EQ(second->disconnects, 1);

    // The first request asks the list's first pen and takes the hub's callbacks; later ones only add MACs.
    panelDriver->requestStoredNoteLists({"0000000000a1", "0000000000a2"});
    // The second request adds MACs but sends nothing: only the first pen's parser got "noteList",
    // and duplicates are kept, giving a1, a2, a1.
    panelDriver->requestStoredNoteLists({"0000000000a1"});
    EXPECT_EQ(firstParser->calls(), std::vector<std::string>{"noteList"});
    EXPECT_TRUE(secondParser->calls().empty());
    EXPECT_EQ(offline->state().connectedPenMacAddressList,
              (std::vector<std::string>{"0000000000a1", "0000000000a2", "0000000000a1"}));
    // A note list reported for a2 makes the hub ask a2's parser for that note's pages, written
    // "pageList 3.27.610".
    EXPECT_TRUE(hub->offlinenoteDelegate(pen::OfflineNoteList{true, {{3, 27, 610}}}, std::string("0000000000a2")));
    EXPECT_EQ(secondParser->calls(), std::vector<std::string>{"pageList 3.27.610"});
    EXPECT_TRUE(hub->offlinepageDelegate(pen::OfflinePageList{true, 3, 27, 610, {1, 2}}, std::string("0000000000a2")));
    // The page list reported next is kept as one entry.
    EXPECT_EQ(offline->state().offlinePageList.size(), 1u);

    // Without the helper there is no request.
    const auto parser = connectPen();
    driver->requestStoredNoteLists({kMac});
    EXPECT_TRUE(parser->calls().empty());
}
