// The driver on virtual time: timers, the central's reports through the adapter, the hub.
#include "app/connection/DriverFixture.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::app;
using namespace quorvel::app::testing;
using namespace std::chrono_literals;

namespace {
const std::vector<std::uint8_t> kMacBytes{0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6};
const std::string kMac = "a1b2c3d4e5f6";
const std::string kUuid = "A1:B2:C3:D4:E5:F6";

class CoordinatorDriverTest : public ::testing::Test, protected DriverFixture {};
} // namespace

TEST_F(CoordinatorDriverTest, AnAttemptTimesOutTenSecondsAfterItsStartAndANewAttemptReplacesTheTimer)
{
    driver->tryConnectPen(kMac);
    scheduler.advance(9999ms);
    mainQueue.pump();
    EXPECT_TRUE(shell.lines().empty());
    scheduler.advance(1ms);
    mainQueue.pump();
    EXPECT_EQ(shell.lines(), std::vector<std::string>{"alert Dialog_connectionFail"});
    EXPECT_EQ(scheduler.pendingCount(), 0u);

    // A registered pen takes over a pending attempt; its authorisation leaves that attempt's timer,
    // which the next attempt replaces.
    records.add(kMac, "u1");
    driver->tryConnectPen("0a0b0c0d0e0f");
    scheduler.advance(5s);
    advertise(kMacBytes, kUuid);
    mainQueue.pump();
    driver->authorised();
    driver->tryConnectPen("112233445566");
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    scheduler.advance(9999ms);
    mainQueue.pump();
    EXPECT_EQ(shell.lines().size(), 1u);
    scheduler.advance(1ms);
    mainQueue.pump();
    EXPECT_EQ(shell.lines().size(), 2u);
}

TEST_F(CoordinatorDriverTest, ABlockedPenIsSkippedForThirtySecondsAndReconnectedWithinASecondOfTheSweep)
{
    records.add(kMac, "u1");
    const auto t0 = scheduler.now();
    driver->disconnectPenAndPreventAutoConnect(kMac);
    std::optional<platform::Duration> connectedAfter;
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
    driver->tryConnectPen(kMac);
    advertise(kMacBytes, kUuid);
    mainQueue.pump();
    EXPECT_EQ(connects(), std::vector<std::string>{kUuid});
}

TEST_F(CoordinatorDriverTest, AfterStoppingNoTimerIsLeftAndTheCentralReportsNowhere)
{
    driver->tryConnectPen(kMac);
    driver->disconnectPenAndPreventAutoConnect("0a0b0c0d0e0f");
    EXPECT_EQ(scheduler.pendingCount(), 2u);
    driver->stop();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_EQ(central->delegate(), nullptr);
}

TEST_F(CoordinatorDriverTest, TheCentralRoleCanBeHandedBackAndReportsForAGoneViewAreDropped)
{
    records.add(kMac, "u1");
    const auto ours = central->delegate();
    ASSERT_EQ(ours, driver->centralDelegate());
    // A sheet borrows the role, then gives back what it found.
    central->setDelegate(nullptr);
    central->setDelegate(ours);
    advertise(kMacBytes, kUuid);
    mainQueue.pump();
    EXPECT_EQ(connects().size(), 1u);

    const auto held = driver->centralDelegate();
    driver->stop();
    driver.reset();
    central->setDelegate(held);
    advertise(kMacBytes, kUuid);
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

    std::thread parsingQueue([&] { hub->penAuthorizedDelegate(true, pen::PenConnectingType::BT, nullptr); });
    parsingQueue.join();
    EXPECT_EQ(driver->coordinator().connectingTryMac(), kMac);
    mainQueue.pump();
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
    radio->clearCalls();

    radio->disconnectPeripheral({kUuid, "Zor Pen", pen::ble::PeripheralState::disconnected});
    mainQueue.pump();
    EXPECT_EQ(records.changes(), std::vector<std::string>{"disconnected " + kMac + " u1"});
    EXPECT_EQ(shell.lines(), (std::vector<std::string>{"end sheets", "alert Dialog_disconnected"}));
    EXPECT_EQ(radio->calls().back().call, pen::ble::fake::FakeCentral::Call::scan);
}
