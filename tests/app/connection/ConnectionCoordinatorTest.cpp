// The coordinator's decisions as tables: events in, effects out, time passed in by hand.
#include "app/connection/ConnectionCoordinator.h"

#include "app/connection/CoordinatorTestSupport.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::app;
using namespace quorvel::app::testing;
using namespace std::chrono_literals;
using Lines = std::vector<std::string>;

namespace {
const std::string kA = "a1b2c3d4e5f6";
const std::string kB = "0a0b0c0d0e0f";
const std::string kUuidA = "A1:B2:C3:D4:E5:F6";
const std::string kUuidB = "0A:0B:0C:0D:0E:0F";
// The deferred notices that close an attempt; started() gives the ones that open an attempt for a
// MAC.
const std::string kEnded =
    "later { post stopPenConnectingAnimation; post enablePenSearchButton; post connectingTryPenIsNotExist; }";

std::string started(const std::string& mac)
{
    return "later { post startPenConnectingAnimation; post disablePenSearchButton; post connectingTryPenIsExist "
           "{connectingTryMac: " + mac + "}; }";
}

std::string failed(const char* key)
{
    return std::string("later { alert ") + key + "; }";
}

// The coordinator is declared last, so the scheduler, the records and the defaults it is built
// from are all constructed before it. Every test starts with the account "u1" and empty records.
class ConnectionCoordinatorTest : public ::testing::Test {
protected:
    Lines discover(const std::string& mac, const std::string& uuid,
                   pen::ble::PeripheralState state = pen::ble::PeripheralState::disconnected)
    {
        // The device name is "Zor Pen" and the advertisement carries the MAC, the two things
        // discovery checks.
        return describe(coordinator.discovered(device(uuid, "Zor Pen", state), advertisement(mac)));
    }
    Lines connect(const std::string& mac, const std::string& uuid, std::optional<std::string> name = "Zor Pen")
    {
        return describe(coordinator.didConnect(connectedTransport(scheduler, mac, uuid, std::move(name))));
    }
    Lines disconnect(const std::string& uuid) { return describe(coordinator.didDisconnect(device(uuid))); }
    // A registered pen found, connected and authorised.
    void connectRegistered(const std::string& mac, const std::string& uuid)
    {
        records.add(mac, "u1");
        discover(mac, uuid);
        connect(mac, uuid);
        coordinator.authorised();
    }

    platform::ManualScheduler scheduler;
    FakePenRecords records;
    platform::InMemoryUserDefaults defaults;
    ConnectionCoordinator coordinator{"u1", records, defaults};
};
} // namespace

// Discovery connects only when the device has a name, the advertisement holds a MAC of twelve
// lower-case hex digits, the pen is registered to "u1" and the device is disconnected. Then it
// sets the handler, connects, stops the scan and posts the start notices, in that order.
TEST_F(ConnectionCoordinatorTest, DiscoveryConnectsOnlyTheAccountsRegisteredPensWhileTheyAreDisconnected)
{
    using State = pen::ble::PeripheralState;
    const struct {
        const char* name;
        std::optional<std::string> deviceName;
        std::string mac;
        State state;
        const char* account;
        bool connects;
    } cases[] = {
        {"registered and disconnected", "Zor Pen", kA, State::disconnected, "u1", true},
        {"a device without a name", std::nullopt, kA, State::disconnected, "u1", false},
        {"no MAC in the manufacturer data", "Zor Pen", "", State::disconnected, "u1", false},
        {"a short manufacturer entry", "Zor Pen", "{length = 3, bytes = 0xa1b2c3}", State::disconnected, "u1", false},
        {"upper-case digits", "Zor Pen", "A1B2C3D4E5F6", State::disconnected, "u1", false},
        {"registered to another account", "Zor Pen", kA, State::disconnected, "u2", false},
        {"already connecting", "Zor Pen", kA, State::connecting, "u1", false},
        {"already connected", "Zor Pen", kA, State::connected, "u1", false},
    };
    for (const auto& c : cases) {
        FakePenRecords pens;
        pens.add(c.mac, c.account);
        // Each row gets its own records and coordinator, and only the defaults are shared.
        ConnectionCoordinator fresh("u1", pens, defaults);
        const auto effects = describe(fresh.discovered(device(kUuidA, c.deviceName, c.state), advertisement(c.mac)));
        const Lines expected = c.connects ? Lines{"authorisation handler", "connect " + kUuidA, "stop scan", started(c.mac)}
                                          : Lines{};
        EXPECT_EQ(effects, expected) << c.name;
        EXPECT_EQ(fresh.connectingTryMac().has_value(), c.connects) << c.name;
        EXPECT_EQ(fresh.isConnecting(), c.connects) << c.name;
    }
}

TEST_F(ConnectionCoordinatorTest, AnAttemptedPenIsConnectedUnregisteredAndItsRepeatedReportsAskOnce)
{
    // An explicit attempt posts the start notices at once and arms a 10-second timer.
    EXPECT_EQ(describe(coordinator.tryConnectPen(kA)), (Lines{started(kA), "attempt timer 10 s"}));
    // Finding the attempted pen connects it without posting the start notices a second time.
    EXPECT_EQ(discover(kA, kUuidA), (Lines{"authorisation handler", "connect " + kUuidA, "stop scan"}));
    // Reports the radio made before the scan stopped arrive afterwards.
    EXPECT_EQ(discover(kA, kUuidA), Lines{});
    EXPECT_TRUE(coordinator.isConnectingTryPenFound());
    // A registered pen found meanwhile replaces the pending one.
    records.add(kB, "u1");
    // A registered pen found while another is pending starts its own attempt and becomes the
    // pending MAC.
    EXPECT_EQ(discover(kB, kUuidB), (Lines{"authorisation handler", "connect " + kUuidB, "stop scan", started(kB)}));
    EXPECT_EQ(coordinator.connectingTryMac(), kB);
}

// Each timeout clears the pending MAC and counts one failure for the pen. The first two failures
// use the plain failure alert and every later one the over-three-times alert, so after four the
// count is 4. Connecting cancels the timer, and authorising removes the count, so the next timeout
// is again a first failure.
TEST_F(ConnectionCoordinatorTest, TimeoutsFailTwiceThenOverThreeUntilThePenIsAuthorised)
{
    const char* expected[] = {"Dialog_connectionFail", "Dialog_connectionFail", "Dialog_connectionFailedOverThreeTimes",
                              "Dialog_connectionFailedOverThreeTimes"};
    for (const char* key : expected) {
        EXPECT_EQ(describe(coordinator.tryConnectPen(kA)), (Lines{started(kA), "attempt timer 10 s"}));
        EXPECT_EQ(describe(coordinator.attemptTimedOut()), (Lines{failed(key), kEnded}));
        EXPECT_FALSE(coordinator.connectingTryMac());
    }
    EXPECT_EQ(coordinator.disconnectedPenConnectingReTryCount().at(kA), 4);

    coordinator.tryConnectPen(kA);
    discover(kA, kUuidA);
    EXPECT_EQ(connect(kA, kUuidA), (Lines{"no attempt timer", "register " + kA}));
    EXPECT_EQ(describe(coordinator.authorised()), Lines{});
    EXPECT_FALSE(coordinator.connectingTryMac());
    EXPECT_FALSE(coordinator.connectingTryPeripheral());
    EXPECT_EQ(coordinator.disconnectedPenConnectingReTryCount().count(kA), 0u);

    coordinator.tryConnectPen(kA);
    EXPECT_EQ(describe(coordinator.attemptTimedOut()), (Lines{failed("Dialog_connectionFail"), kEnded}));
}

TEST_F(ConnectionCoordinatorTest, ATimeoutAfterTheConnectRequestOrWithoutAnAttemptEndsAsThePartsSay)
{
    coordinator.tryConnectPen(kA);
    discover(kA, kUuidA);
    // Once the connect request has gone out, a timeout neither ends the attempt nor counts a
    // failure.
    EXPECT_EQ(describe(coordinator.attemptTimedOut()), Lines{});
    EXPECT_EQ(coordinator.connectingTryMac(), kA);
    EXPECT_EQ(coordinator.disconnectedPenConnectingReTryCount().at(kA), 0);

    // A connection nobody asked for ends a timeout that has no pen at all.
    ConnectionCoordinator idle("u1", records, defaults);
    // A connection with no attempt at all ends with the failure alert and the end notices, but the
    // pen is still registered.
    EXPECT_EQ(describe(idle.didConnect(connectedTransport(scheduler, kB, kUuidB))),
              (Lines{"later { alert Dialog_connectionFail; post stopPenConnectingAnimation; post enablePenSearchButton; "
                     "post connectingTryPenIsNotExist; }",
                     "register " + kB}));
}

// With Bluetooth off, unsupported or unauthorised, an attempt is refused at once: no timer is
// armed and no failure is counted.
TEST_F(ConnectionCoordinatorTest, WithBluetoothOffOrMissingAnAttemptSaysSoAtOnceAndCountsNoFailure)
{
    using State = pen::ble::CentralState;
    const std::string refused = "later { alert Dialog_bluetoothUnavailable; post stopPenConnectingAnimation; "
                                "post enablePenSearchButton; post connectingTryPenIsNotExist; }";
    for (State state : {State::poweredOff, State::unsupported, State::unauthorized}) {
        EXPECT_EQ(describe(coordinator.tryConnectPen(kA, state)), Lines{refused});
        // The scan is still asked for: the central runs it when an adapter comes up.
        EXPECT_EQ(describe(coordinator.registNewPen(kA, state)), (Lines{"central delegate", "scan", refused}));
    }
    EXPECT_FALSE(coordinator.connectingTryMac());
    EXPECT_FALSE(coordinator.hasAttemptTimer());
    EXPECT_TRUE(coordinator.disconnectedPenConnectingReTryCount().empty());

    // A state the radio has not reported yet is no reason to refuse.
    EXPECT_EQ(describe(coordinator.tryConnectPen(kA, State::unknown)), (Lines{started(kA), "attempt timer 10 s"}));
    // A second pen meets the pending attempt first, whatever Bluetooth does.
    EXPECT_EQ(describe(coordinator.tryConnectPen(kB, State::poweredOff)), Lines{started(kB)});
    // Bluetooth went away during the attempt: its timeout says so and the pen is not blamed.
    EXPECT_EQ(describe(coordinator.attemptTimedOut(State::poweredOff)),
              (Lines{failed("Dialog_bluetoothUnavailable"), kEnded}));
    EXPECT_FALSE(coordinator.connectingTryMac());
    EXPECT_EQ(coordinator.disconnectedPenConnectingReTryCount().at(kA), 0);
    coordinator.tryConnectPen(kA);
    EXPECT_EQ(describe(coordinator.attemptTimedOut()), (Lines{failed("Dialog_connectionFail"), kEnded}));
}

// A second pen during a pending attempt gets only its start notices. The pending MAC stays kA, the
// found flag reads false and no count is kept for kB.
TEST_F(ConnectionCoordinatorTest, ASecondAttemptOnlyPostsTheStartedNamesForItsMac)
{
    coordinator.tryConnectPen(kA);
    discover(kA, kUuidA);
    EXPECT_EQ(describe(coordinator.tryConnectPen(kB)), Lines{started(kB)});
    EXPECT_EQ(coordinator.connectingTryMac(), kA);
    EXPECT_FALSE(coordinator.isConnectingTryPenFound());
    EXPECT_EQ(coordinator.disconnectedPenConnectingReTryCount().count(kB), 0u);
    // The new pen's register command takes the central first, then is refused the same way.
    EXPECT_EQ(describe(coordinator.registNewPen(kB)), (Lines{"central delegate", "scan", started(kB)}));
}

// The name must contain an accepted fragment with exactly the same case. An accepted name is
// registered with the hub. A refused one cancels the device after a delay, shows the not-supported
// alert and clears both pending values.
TEST_F(ConnectionCoordinatorTest, OnlyDeviceNamesHoldingAnAcceptedFragmentAsWrittenAreHandedToTheHub)
{
    const std::string refused = "later { alert Dialog_notSupportingPen; post stopPenConnectingAnimation; post "
                                "enablePenSearchButton; }";
    const struct {
        std::optional<std::string> name;
        bool accepted;
    } cases[] = {
        {"Zor Pen", true}, {"My Zor Pen 2", true}, {"Kestrel Pen A", true},
        {"zor pen", false}, {"ZOR PEN", false}, {"Pen", false}, {"", false}, {std::nullopt, false},
    };
    for (const auto& c : cases) {
        FakePenRecords pens;
        pens.add(kA, "u1");
        ConnectionCoordinator fresh("u1", pens, defaults);
        fresh.discovered(device(kUuidA), advertisement(kA));
        const auto effects = describe(fresh.didConnect(connectedTransport(scheduler, kA, kUuidA, c.name)));
        const auto label = c.name.value_or("(no name)");
        EXPECT_EQ(effects, c.accepted ? Lines{"register " + kA} : (Lines{"delayed cancel " + kUuidA, refused})) << label;
        EXPECT_EQ(fresh.connectingTryMac().has_value(), c.accepted) << label;
        EXPECT_EQ(fresh.connectingTryPeripheral() != nullptr, c.accepted) << label;
    }
}

TEST_F(ConnectionCoordinatorTest, ADisconnectionTakesItsMacFromTheConnectionThenFromTheRecords)
{
    // With the connection notice switched on, a disconnection also plays a sound.
    defaults.set("notiWhenDeviceConnected", true);
    connectRegistered(kA, kUuidA);
    // The MAC comes from the connection made by connectRegistered; the hub loss, the sound, the
    // ended sheets, the deferred handling and a new scan follow in that order.
    const Lines handled{"hub lost " + kA, "sound disconnected", "end sheets", "later { handle disconnection " + kUuidA + "; }",
                        "scan"};
    EXPECT_EQ(disconnect(kUuidA), handled);

    // Here the MAC is found by the record's identifier, since kB never connected.
    records.add(kB, "u1", kUuidB);
    EXPECT_EQ(disconnect(kUuidB)[0], "hub lost " + kB);
    // Nothing knows this device: it is still handled, without a MAC.
    EXPECT_EQ(disconnect("77:77:77:77:77:77"),
              (Lines{"sound disconnected", "end sheets", "later { handle disconnection 77:77:77:77:77:77; }", "scan"}));
    // Bluetooth switched off: no device, only the sound.
    EXPECT_EQ(describe(coordinator.didDisconnect(std::nullopt)), Lines{"sound disconnected"});
}

// While every pen is being disconnected, a loss only tells the hub, even with the sound switched
// on.
TEST_F(ConnectionCoordinatorTest, WhileAllPensAreBeingDisconnectedALossOnlyEndsTheHubsAuthorisation)
{
    defaults.set("notiWhenDeviceConnected", true);
    defaults.set("isDisconnectAllPen", true);
    connectRegistered(kA, kUuidA);
    EXPECT_EQ(disconnect(kUuidA), Lines{"hub lost " + kA});
}

// No sound appears in these lines because the fixture's defaults leave the connection notice off.
TEST_F(ConnectionCoordinatorTest, TheSilenceMarkCoversOneDisconnectionOfItsPenOnly)
{
    connectRegistered(kA, kUuidA);
    connectRegistered(kB, kUuidB);
    const auto handled = [](const std::string& mac, const std::string& uuid) {
        return Lines{"hub lost " + mac, "end sheets", "later { handle disconnection " + uuid + "; }", "scan"};
    };
    coordinator.silenceNextDisconnection(kA);
    // The mark for kA does not affect kB, and for kA it is used up by one disconnection.
    EXPECT_EQ(disconnect(kUuidB), handled(kB, kUuidB));
    EXPECT_EQ(disconnect(kUuidA), Lines{"hub lost " + kA});
    EXPECT_EQ(disconnect(kUuidA), handled(kA, kUuidA));

    // The pen's next connection clears a mark that no disconnection used.
    coordinator.silenceNextDisconnection(kA);
    connect(kA, kUuidA);
    EXPECT_EQ(disconnect(kUuidA), handled(kA, kUuidA));
}

// The walk skips the player window and uses the main view. Out of focus it alerts first, then
// handles the panel, then records the minimised disconnection. In focus the management list
// reloads before the alert, pen info alerts first and then shows the management panel, and other
// panels post penListChanged before the alert.
TEST_F(ConnectionCoordinatorTest, TheDisconnectionWalkFollowsTheWindowAndItsRightPanel)
{
    using Content = WindowState::Content;
    const std::string alert = "alert Dialog_disconnected";
    const std::string minimised = "set isDisconnectedWhenWindowMinimized true";
    const struct {
        bool isKey;
        std::string panel;
        Lines walk;
    } cases[] = {
        {false, "managementSVC", {alert, "post managementTableShouldReload", minimised}},
        {false, "penInfoSVC", {alert, "management panel", minimised}},
        {false, "tavoInfoVC", {alert, "post penListChanged", minimised}},
        {false, "settingSVC", {alert, minimised}},
        {true, "penInfoSVC", {alert, "management panel"}},
        {true, "managementSVC", {"post managementTableShouldReload", alert}},
        {true, "tavoInfoVC", {"post penListChanged", alert}},
        {true, "settingSVC", {"post penListChanged", alert}},
    };
    for (const auto& c : cases) {
        ConnectionCoordinator fresh("u1", records, defaults);
        // One failed attempt makes a count entry, and the second attempt is pending, so the walk
        // can be seen clearing both.
        fresh.tryConnectPen(kA);
        fresh.attemptTimedOut();
        fresh.tryConnectPen(kA);
        Lines expected{"post stopPenConnectingAnimation", "post enablePenSearchButton", "disconnected " + kA};
        expected.insert(expected.end(), c.walk.begin(), c.walk.end());
        const std::vector<WindowState> windows{{Content::player, false, {}}, {Content::mainView, c.isKey, c.panel}};
        EXPECT_EQ(describe(fresh.handleDisconnectedPen(kA, windows)), expected) << c.isKey << " " << c.panel;
        EXPECT_FALSE(fresh.connectingTryMac());
        EXPECT_EQ(fresh.disconnectedPenConnectingReTryCount().count(kA), 0u);
    }

    // No window: the attempt stays; a window without content ends the walk before the main view.
    coordinator.tryConnectPen(kB);
    EXPECT_EQ(describe(coordinator.handleDisconnectedPen(std::nullopt, {})),
              (Lines{"post stopPenConnectingAnimation", "post enablePenSearchButton"}));
    EXPECT_EQ(coordinator.connectingTryMac(), kB);
    EXPECT_EQ(describe(coordinator.handleDisconnectedPen(
                  std::nullopt, {{Content::none, true, {}}, {Content::mainView, true, "managementSVC"}})),
              (Lines{"post stopPenConnectingAnimation", "post enablePenSearchButton"}));
}

TEST_F(ConnectionCoordinatorTest, ABlockedPenIsSkippedUntilTheSweepFindsItsTimeOverOrItIsAskedFor)
{
    records.add(kA, "u1");
    const platform::Timestamp t0{std::chrono::hours(1)};
    // Blocking arms the sweep timer and defers the pen's cleanup, its disconnected mark and the
    // list reload.
    EXPECT_EQ(describe(coordinator.disconnectPenAndPreventAutoConnect(kA, t0)),
              (Lines{"sweep timer", "later { cleanup " + kA + "; disconnected " + kA + "; post managementTableShouldReload; }"}));
    EXPECT_EQ(discover(kA, kUuidA), Lines{});
    // The block lasts 30 seconds: at 29 s the sweep keeps it, and at 30 s it lifts the block and
    // stops its timer, after which discovery connects again.
    EXPECT_EQ(describe(coordinator.sweepPreventAutoConnectList(t0 + 29s)), Lines{});
    EXPECT_EQ(discover(kA, kUuidA), Lines{});
    EXPECT_EQ(describe(coordinator.sweepPreventAutoConnectList(t0 + 30s)), Lines{"no sweep timer"});
    EXPECT_EQ(discover(kA, kUuidA).size(), 4u);

    // A reconnect command lifts the block at once.
    ConnectionCoordinator fresh("u1", records, defaults);
    fresh.disconnectPenAndPreventAutoConnect(kA, t0);
    // An explicit attempt lifts the block at once, stopping the sweep timer between the start
    // notices and the attempt timer.
    EXPECT_EQ(describe(fresh.tryConnectPen(kA)), (Lines{started(kA), "no sweep timer", "attempt timer 10 s"}));
    EXPECT_TRUE(fresh.preventAutoConnectPenDictinory().empty());
}

TEST_F(ConnectionCoordinatorTest, DeregistrationIsRefusedDuringAnAttemptAndKeepsTheFailureCount)
{
    coordinator.tryConnectPen(kA);
    coordinator.attemptTimedOut();
    coordinator.disconnectPenAndPreventAutoConnect(kA, platform::Timestamp{});

    coordinator.tryConnectPen(kB);
    // Deregistration is refused while any attempt is pending, even for a different pen.
    EXPECT_EQ(describe(coordinator.deregisterPen(kA)), Lines{});
    coordinator.attemptTimedOut();

    // Once the attempt has ended, deregistering kA stops the sweep timer kept by its block,
    // removes its password and defers its deletion. Its failure count of 1 is left in place.
    EXPECT_EQ(describe(coordinator.deregisterPen(kA)),
              (Lines{"no sweep timer", "remove password " + kA,
                     "later { delete " + kA + "; post managementTableShouldReload; }"}));
    EXPECT_EQ(coordinator.disconnectedPenConnectingReTryCount().at(kA), 1);
}

TEST_F(ConnectionCoordinatorTest, StoppingEndsBothTimersAndTheCentralRole)
{
    // With nothing running, stopping only gives up the central role; with timers running, both are
    // cancelled first.
    EXPECT_EQ(describe(coordinator.stop()), Lines{"no central delegate"});
    coordinator.tryConnectPen(kA);
    coordinator.disconnectPenAndPreventAutoConnect(kB, platform::Timestamp{});
    EXPECT_EQ(describe(coordinator.stop()), (Lines{"no attempt timer", "no sweep timer", "no central delegate"}));
    EXPECT_FALSE(coordinator.hasAttemptTimer());
    EXPECT_FALSE(coordinator.hasSweepTimer());
}
