/*
 * Checks DisconnectAllPen and DisconnectAllHID. A store fixture holds the pens and their connected
 * flags, a hub with a fake shell holds the transports, and a manual main queue keeps the alert
 * back until the test pumps it. The pen checks cover the transport disconnects, the flags and the
 * single alert; the dongle check covers each controller's close and the emptied table.
 */
#include "shell/DisconnectAll.h"

#include "fakes/DefaultDatabaseScope.h"
#include "fakes/TraceCapture.h"
#include "store/StoreFixture.h"
#include "fakes/FakeDongle.h"
#include "pen/hub/HubTestSupport.h"
#include "pen/dongle/HIDDongleController.h"
#include "platform/MainQueue.h"
#include "store/RegisteredPens.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::store;
using namespace quorvel::shell;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {
class DisconnectAll : public test::StoreTest {
protected:
    // Registers a fake transport for the MAC in the hub, so its disconnect count can be checked.
    std::shared_ptr<pen::testing::FakeTransport> connect(const std::string& mac)
    {
        auto transport = std::make_shared<pen::testing::FakeTransport>(mac);
        hub->registerPen(mac, pen::PenLink{transport, nullptr, {}});
        return transport;
    }
    // The MACs whose connected flag is set for the account in the store.
    std::vector<std::string> connected(std::string_view account) { return getConnectedPenMacList(account); }

    // Posted work waits here until pump(), which returns how many tasks it ran.
    platform::ManualMainQueue mainQueue;
    std::shared_ptr<pen::testing::FakeShell> shell = std::make_shared<pen::testing::FakeShell>();
    std::shared_ptr<pen::ZorPenHelper> hub = std::make_shared<pen::ZorPenHelper>(shell);
};
} // namespace

// The fourth argument of addMyPen is the connected flag. Here "me" has none set, so another
// account's pen and flag stay as they were.
TEST_F(DisconnectAll, AccountWithoutConnectedPensWritesNothingAndShowsNoAlert)
{
    addMyPen("me", "aa01", "", false, "u1");
    addMyPen("you", "aa02", "", true, "u2");
    const auto other = connect("aa02");
    fakes::TraceCapture traces;

    DisconnectAllPen("me", *hub);

    EXPECT_EQ(mainQueue.pump(), 0);
    EXPECT_THAT(shell->events(), IsEmpty());
    EXPECT_THAT(connected("you"), ElementsAre("aa02"));
    EXPECT_EQ(other->disconnects, 0);
    EXPECT_FALSE(traces.contains("My All pen disconnected"));
}

// Only the account's own connected pen is disconnected, but the connected flags of every account
// are cleared.
TEST_F(DisconnectAll, OneConnectedPenIsCleanedUpEveryAccountClearedAndTheAlertShownOnce)
{
    addMyPen("me", "aa01", "", true, "u1");
    addMyPen("me", "aa02", "", false, "u2");
    addMyPen("you", "aa03", "", true, "u3");
    const auto mine = connect("aa01");
    const auto theirs = connect("aa03");

    DisconnectAllPen("me", *hub);

    EXPECT_EQ(mine->disconnects, 1);
    EXPECT_EQ(theirs->disconnects, 0);
    EXPECT_THAT(connected("me"), IsEmpty());
    EXPECT_THAT(connected("you"), IsEmpty());
    // The alert is posted to the main queue, so it appears only after the pump below.
    EXPECT_THAT(shell->events(), IsEmpty()) << "the alert waits for the main queue";
    mainQueue.pump();
    EXPECT_THAT(shell->events(), ElementsAre("alert Dialog_allPenDisconnected"));
}

// aa01 is flagged but has no transport in the hub; it is passed over, and its flag is still
// cleared.
TEST_F(DisconnectAll, ConnectedPenWithoutATransportIsSkippedAndStillAlertedOnce)
{
    addMyPen("me", "aa01", "", true, "u1");
    addMyPen("me", "aa02", "", true, "u2");
    const auto second = connect("aa02");

    DisconnectAllPen("me", *hub);
    mainQueue.pump();

    EXPECT_EQ(second->disconnects, 1);
    EXPECT_THAT(connected("me"), IsEmpty());
    EXPECT_THAT(shell->events(), ElementsAre("alert Dialog_allPenDisconnected"));
}

// A read-only database scope makes clearing the flags fail: the transport is still disconnected,
// but no alert is posted, and a trace records the failure.
TEST_F(DisconnectAll, FlagsThatCannotBeClearedShowNoAlert)
{
    addMyPen("me", "aa01", "", true, "u1");
    const auto mine = connect("aa01");
    auto readOnly = quorvelConfiguration(file());
    readOnly.readOnly = true;
    const fakes::DefaultDatabaseScope readOnlyDatabase(readOnly);
    fakes::TraceCapture traces;

    DisconnectAllPen("me", *hub);

    EXPECT_EQ(mine->disconnects, 1) << "the pen is still let go";
    EXPECT_EQ(mainQueue.pump(), 0);
    EXPECT_THAT(shell->events(), IsEmpty());
    EXPECT_TRUE(traces.contains("the connected flags could not be cleared"));
    EXPECT_THAT(connected("me"), ElementsAre("aa01"));
}

// A hub built without a shell still clears the flags but posts nothing to the main queue.
TEST_F(DisconnectAll, WithoutAShellTheFlagsAreClearedAndNothingIsPosted)
{
    addMyPen("me", "aa01", "", true, "u1");
    pen::ZorPenHelper bareHub;

    DisconnectAllPen("me", bareHub);

    EXPECT_THAT(connected("me"), IsEmpty());
    EXPECT_TRUE(mainQueue.empty());
}

namespace {
// The fixed reply the fake dongle sends to the connect request.
const pen::Bytes kDongleInfoReply = {0x81, 0x00, 0x0E, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x34, 0x12, 0x56, 0x78, 0x9A, 0x00};

// A dongle controller opened on a fake dongle whose connect request has been answered.
std::shared_ptr<pen::dongle::HIDDongleController> openOn(fakes::FakeDongle& dongle, platform::Scheduler& scheduler)
{
    // The device lookup always returns the fake dongle's path.
    const std::string path = dongle.path();
    auto controller = pen::dongle::HIDDongleController::make(
        pen::dongle::HIDDongleDevice{}, "2.0.11", scheduler,
        [path](const pen::dongle::HIDDongleDevice&) { return path; });
    controller->connectDongle();
    // The connect request is consumed, and only then is the reply sent; the controller answers it
    // with the request checked next.
    EXPECT_TRUE(dongle.nextPacket());
    dongle.send(kDongleInfoReply);
    EXPECT_EQ(dongle.nextPacket(), (pen::Bytes{0x03, 0x00, 0x00})) << "the link-state request";
    return controller;
}
} // namespace

// Two open dongles registered under ids 7 and 42, one holding a pen setting and the other version
// data, are both disconnected.
TEST(DisconnectAllDongles, EachDongleIsAskedToDropItsPenThenClosedAndTheTableEmptied)
{
    platform::ManualMainQueue mainQueue;
    platform::ManualScheduler scheduler;
    fakes::FakeDongle first, second;
    pen::ZorPenHelper hub;
    const auto one = openOn(first, scheduler);
    const auto two = openOn(second, scheduler);
    one->keepPenSetting(pen::PenSettingStruct{});
    two->setPenVersionInfo(pen::PenVersionInfo{});
    hub.addConnectedHID(7, pen::PenLink{one, nullptr, {}});
    hub.addConnectedHID(42, pen::PenLink{two, nullptr, {}});

    ::testing::internal::CaptureStdout();
    DisconnectAllHID(hub);
    const std::string out = ::testing::internal::GetCapturedStdout();

    for (auto* dongle : {&first, &second})
        EXPECT_EQ(dongle->nextPacket(), (pen::Bytes{0x23, 0x00, 0x00}));
    // Both controllers lose all their state, the pen setting and version data included, whichever
    // of them held it.
    for (const auto& controller : {one, two}) {
        EXPECT_FALSE(controller->hidDongleInfo()) << "closed";
        EXPECT_EQ(controller->hid_PenConnectingState(), pen::dongle::HID_PenConnectingStateEnum::NotConencted);
        EXPECT_EQ(controller->macAddress(), "");
        EXPECT_FALSE(controller->penSetting());
        EXPECT_FALSE(controller->hid_penVersionInfo());
    }
    EXPECT_EQ(scheduler.pendingCount(), 0u) << "no link-state poll is left running";
    EXPECT_THAT(hub.connectedHIDDict(), IsEmpty());
    // The ids appear on stdout, one per line.
    EXPECT_THAT(out, ::testing::HasSubstr(" 7\n"));
    EXPECT_THAT(out, ::testing::HasSubstr(" 42\n"));
}
