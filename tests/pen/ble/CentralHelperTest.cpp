/*
 * Tests CentralHelper against a fake radio and a manually advanced scheduler, with a recording
 * delegate that captures every report. Each test drives the radio (advertisements, connections,
 * disconnections, adapter states) or moves the clock. It then checks the delegate's records, the
 * radio's recorded calls and the scheduler's pending timers. The tests cover which advertisements
 * count as pens and how their bytes decode, the pen list, scan restarts and stop deadlines, power
 * changes, the delayed cancel and transports for connected peripherals.
 */
#include "pen/ble/CentralHelper.h"

#include "fakes/FakeBluetooth.h"
#include "pen/ble/PenGattIdentifiers.h"
#include "pen/ble/PeripheralHelper.h"
#include "pen/ble/RecordingConnectDelegate.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::pen::ble;
using namespace std::chrono_literals;

namespace {
// Bytes 0–5 give the MAC "a1b2c3d4e5f6". Bytes 7–8, low byte first, give 0x1234 = 4660 as
// venderCode. Byte 9 gives productCode 5 and byte 10 gives colorCode 7.
const std::vector<std::uint8_t> penManufacturerData{0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x00, 0x34, 0x12, 0x05, 0x07};

AdvertisementData penAdvertisement(std::vector<BluetoothUuid> services = {PEN_SERVICE_UUID})
{
    AdvertisementData data;
    data.serviceUuids = std::move(services);
    data.manufacturerData = penManufacturerData;
    data.localName = "Zor Pen";
    return data;
}

PeripheralInfo penPeripheral(std::string identifier = "A1:B2:C3:D4:E5:F6")
{
    return {std::move(identifier), "Zor Pen", PeripheralState::disconnected};
}

class CentralHelperTest : public ::testing::Test {
protected:
    // The delegate is installed after every member is initialised, so later reports reach it.
    CentralHelperTest() { central->setDelegate(delegate); }

    platform::ManualScheduler scheduler;
    std::shared_ptr<fake::FakeCentral> radio = std::make_shared<fake::FakeCentral>();
    // Members are built in declaration order, so radio and scheduler already exist when central is
    // made from them.
    std::shared_ptr<CentralHelper> central = CentralHelper::make(radio, scheduler);
    std::shared_ptr<fake::RecordingConnectDelegate> delegate = std::make_shared<fake::RecordingConnectDelegate>();
};
} // namespace

TEST_F(CentralHelperTest, OnlyAdvertisementsNamingAPenServiceAreReported)
{
    const struct {
        const char* name;
        std::optional<std::vector<BluetoothUuid>> services;
        bool reported;
    } cases[] = {
        {"advertised service 19F0 alone", std::vector{PEN_ADVERTISED_SERVICE_UUID}, true},
        {"16-bit pen service", std::vector{PEN_SERVICE_UUID}, true},
        {"128-bit pen service among others", std::vector{bluetoothUuid("180F"), PEN_SERVICE_UUID_128}, true},
        {"long form of 19F1", std::vector{bluetoothUuid("000019f1-0000-1000-8000-00805f9b34fb")}, true},
        {"other services only", std::vector{bluetoothUuid("180F"), bluetoothUuid("2BA0")}, false},
        {"empty service list", std::vector<BluetoothUuid>{}, false},
        {"no service entry", std::nullopt, false},
    };
    // Restarting the scan empties the pen list, so each case's list count stands alone.
    // Discoveries are cleared by hand.
    for (const auto& c : cases) {
        delegate->discoveries.clear();
        central->startScanWithoutTimer();
        AdvertisementData data = penAdvertisement();
        // Setting the optional to nullopt models an advertisement with no service entry, which is
        // distinct from an empty list.
        data.serviceUuids = c.services;
        radio->advertise(penPeripheral(), data, -61);
        EXPECT_EQ(delegate->discoveries.size(), c.reported ? 1u : 0u) << c.name;
        EXPECT_EQ(central->penList().size(), c.reported ? 1u : 0u) << c.name;
    }
}

TEST_F(CentralHelperTest, ReportedAdvertisementCarriesTheDecodedPenFields)
{
    central->startScanWithoutTimer();
    AdvertisementData nameless = penAdvertisement({PEN_ADVERTISED_SERVICE_UUID});
    // With no local name, subName decodes to an empty string.
    nameless.localName.reset();
    radio->advertise(penPeripheral(), nameless, -72);

    ASSERT_EQ(delegate->discoveries.size(), 1u);
    const auto& found = delegate->discoveries[0];
    // The MAC is lower-case hex without separators, while the peripheral keeps the radio's
    // identifier as given.
    EXPECT_EQ(found.advertisement.mac, "a1b2c3d4e5f6");
    EXPECT_EQ(found.advertisement.venderCode, 4660);
    EXPECT_EQ(found.advertisement.productCode, 5);
    EXPECT_EQ(found.advertisement.colorCode, 7);
    EXPECT_EQ(found.advertisement.subName, "");
    EXPECT_EQ(found.rssi, -72);
    EXPECT_EQ(found.peripheral.identifier, "A1:B2:C3:D4:E5:F6");
}

TEST_F(CentralHelperTest, RepeatedAdvertisementsKeepOneEntryPerPenAndReachTheDelegateEachTime)
{
    central->startScanWithoutTimer();
    // RSSI goes from -50 to -59. The single entry for this pen holds the last value, and entries
    // keep first-seen order.
    for (int i = 0; i < 10; ++i)
        radio->advertise(penPeripheral(), penAdvertisement(), -50 - i);
    radio->advertise(penPeripheral("0A:0B:0C:0D:0E:0F"), penAdvertisement(), -40);

    EXPECT_EQ(delegate->discoveries.size(), 11u);
    const auto list = central->penList();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].peripheral.identifier, "A1:B2:C3:D4:E5:F6");
    EXPECT_EQ(list[0].rssi, -59);
    EXPECT_EQ(list[1].peripheral.identifier, "0A:0B:0C:0D:0E:0F");

    // Starting a new scan empties the list.
    central->startScan(0);
    EXPECT_TRUE(central->penList().empty());
}

TEST_F(CentralHelperTest, ScanRestartsTheRadioForBothPenServicesWithDuplicates)
{
    // A duration of 0 arms no stop timer. The scan still restarts the radio: stop, then scan for
    // the 16-bit and 128-bit pen services with duplicates allowed.
    central->startScan(0);
    const auto calls = radio->calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].call, fake::FakeCentral::Call::stopScan);
    EXPECT_EQ(calls[1].call, fake::FakeCentral::Call::scan);
    const auto scan = radio->scans().at(0);
    EXPECT_EQ(scan.services, (std::vector{PEN_SERVICE_UUID, PEN_SERVICE_UUID_128}));
    EXPECT_TRUE(scan.allowDuplicates);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(CentralHelperTest, ALaterTimedScanKeepsTheEarlierDeadline)
{
    // The stop is due at 10 s. The 30 s request at 5 s would end at 35 s but leaves the deadline
    // at 10 s, and no second stop follows.
    central->startScan(10);
    scheduler.advance(5s);
    central->startScan(30);
    scheduler.advance(4999ms);
    EXPECT_EQ(delegate->scansStopped, 0);
    scheduler.advance(1ms);
    EXPECT_EQ(delegate->scansStopped, 1);
    EXPECT_EQ(radio->calls().back().call, fake::FakeCentral::Call::stopScan);
    scheduler.advance(60s);
    EXPECT_EQ(delegate->scansStopped, 1);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(CentralHelperTest, AnEndlessScanOrACancelDropsThePendingStopAndTheScanGoesOn)
{
    // Each round leaves scansStopped at 0, and the last radio call is the scan that startScan
    // made.
    for (const bool endless : {true, false}) {
        radio->clearCalls();
        central->startScan(10);
        scheduler.advance(5s);
        if (endless)
            central->startScanWithoutTimer();
        else
            central->cancelScanTimer();
        EXPECT_EQ(scheduler.pendingCount(), 0u);
        scheduler.advance(60s);
        EXPECT_EQ(delegate->scansStopped, 0);
        EXPECT_EQ(radio->calls().back().call, fake::FakeCentral::Call::scan);
    }
}

TEST_F(CentralHelperTest, StoppingWhilePoweredOffDropsTheTimerWithoutAReport)
{
    // Even while powered off, startScan arms its 15 s timer.
    radio->setState(CentralState::poweredOff);
    central->startScan(15);
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    radio->clearCalls();

    // Stopping while off only drops the timer: no radio call and no scansStopped report.
    central->stopScan();
    EXPECT_EQ(scheduler.pendingCount(), 0u);
    EXPECT_EQ(delegate->scansStopped, 0);
    EXPECT_TRUE(radio->calls().empty());
}

TEST_F(CentralHelperTest, AnAdapterComingUpRunsTheScanAskedForWhileThereWasNone)
{
    using Call = fake::FakeCentral::Call;
    // Returns just the radio calls caused by this state change.
    const auto callsAfter = [&](CentralState state) {
        radio->clearCalls();
        radio->setState(state);
        std::vector<Call> calls;
        for (const auto& record : radio->calls())
            calls.push_back(record.call);
        return calls;
    };
    // The adapter as found at start changes nothing: the scan was handed over as asked.
    central->startScanWithoutTimer();
    EXPECT_TRUE(callsAfter(CentralState::poweredOn).empty());
    EXPECT_TRUE(callsAfter(CentralState::poweredOff).empty());
    // Off then on again re-runs the wanted scan as stop plus scan. A repeated on state does
    // nothing.
    EXPECT_EQ(callsAfter(CentralState::poweredOn), (std::vector<Call>{Call::stopScan, Call::scan}));
    EXPECT_TRUE(callsAfter(CentralState::poweredOn).empty());  // no change, no second scan

    // A scan stopped (or timed out) meanwhile is not brought back.
    radio->setState(CentralState::poweredOff);
    // The 10 s scan runs out while off, so power coming back starts nothing.
    central->startScan(10);
    scheduler.advance(10s);
    EXPECT_TRUE(callsAfter(CentralState::poweredOn).empty());
}

TEST_F(CentralHelperTest, PowerOffReportsOneDisconnectionWithoutAPen)
{
    radio->setState(CentralState::poweredOn);
    // Only poweredOff reports a disconnection; on and unauthorized report none.
    radio->setState(CentralState::unauthorized);
    EXPECT_TRUE(delegate->disconnections.empty());

    radio->setState(CentralState::poweredOff);
    ASSERT_EQ(delegate->disconnections.size(), 1u);
    EXPECT_FALSE(delegate->disconnections[0].peripheral);
    EXPECT_FALSE(delegate->disconnections[0].error);
}

TEST_F(CentralHelperTest, EveryStateChangeReachesTheDelegateAfterThePowerOffDisconnection)
{
    const std::vector<CentralState> states{CentralState::poweredOff, CentralState::poweredOn,
                                           CentralState::unsupported, CentralState::poweredOn};
    for (CentralState state : states)
        radio->setState(state);
    EXPECT_EQ(delegate->states, states);
    // Off reports its disconnection first, so a receiver has let its pens go when it hears why.
    EXPECT_EQ(delegate->disconnectionsBeforeState, (std::vector<std::size_t>{1, 1, 1, 1}));
    EXPECT_EQ(central->state(), CentralState::poweredOn);
}

TEST_F(CentralHelperTest, DisconnectPeripheralCancelsFiveHundredSecondsLater)
{
    central->disconnectPeripheral("A1:B2:C3:D4:E5:F6");
    // The radio cancel comes only when the full 500 s have passed.
    scheduler.advance(499'999ms);
    EXPECT_TRUE(radio->cancels().empty());
    scheduler.advance(1ms);
    EXPECT_EQ(radio->cancels(), std::vector<std::string>{"A1:B2:C3:D4:E5:F6"});
}

TEST_F(CentralHelperTest, AConnectedPenGetsATransportWithItsAdvertisement)
{
    central->startScanWithoutTimer();
    radio->advertise(penPeripheral(), penAdvertisement());
    auto seen = std::make_shared<fake::FakePeripheral>("A1:B2:C3:D4:E5:F6");
    auto unseen = std::make_shared<fake::FakePeripheral>("0A:0B:0C:0D:0E:0F");
    // The seen peripheral matches the advertised identifier and gets its decoded data. The unseen
    // one gets an empty MAC.
    radio->connectPeripheral(seen);
    radio->connectPeripheral(unseen);

    ASSERT_EQ(delegate->connections.size(), 2u);
    EXPECT_EQ(delegate->connections[0]->macAddress(), "a1b2c3d4e5f6");
    EXPECT_EQ(delegate->connections[0]->penAdvertisement().venderCode, 4660);
    EXPECT_EQ(delegate->connections[0]->peripheral(), seen);
    // The link carries the MAC, the advertised local name as subName, and the transport's own
    // parser.
    const pen::PenLink link = delegate->connections[0]->penLink();
    EXPECT_EQ(link.macAddress(), "a1b2c3d4e5f6");
    EXPECT_EQ(link.advertisedSubName, "Zor Pen");
    EXPECT_EQ(link.parser, delegate->connections[0]->penCommParser());
    EXPECT_EQ(delegate->connections[1]->macAddress(), "");
    // Connecting starts one service discovery on the peripheral.
    EXPECT_EQ(seen->serviceDiscoveries(), 1);

    // The transport cancels through the central it was handed.
    seen->answerServices(std::nullopt, std::string("timed out"));
    EXPECT_EQ(radio->cancels(), std::vector<std::string>{"A1:B2:C3:D4:E5:F6"});
}

TEST_F(CentralHelperTest, WithoutADelegateReportsAreDroppedQuietly)
{
    central->setDelegate(nullptr);
    // With no delegate, every report path (discovery, connection, disconnection, power off, the 1
    // s timed stop) runs without a receiver. The pen list is still kept.
    central->startScan(1);
    radio->advertise(penPeripheral(), penAdvertisement());
    radio->connectPeripheral(std::make_shared<fake::FakePeripheral>("A1:B2:C3:D4:E5:F6"));
    radio->disconnectPeripheral(penPeripheral(), std::string("gone"));
    radio->setState(CentralState::poweredOff);
    scheduler.advance(1s);
    EXPECT_EQ(central->penList().size(), 1u);
}

TEST_F(CentralHelperTest, DisconnectionPassesThePeripheralAndTheError)
{
    // The peripheral and the error string pass through unchanged.
    radio->disconnectPeripheral(penPeripheral(), std::string("RemoteHostClosedError"));
    ASSERT_EQ(delegate->disconnections.size(), 1u);
    EXPECT_EQ(delegate->disconnections[0].peripheral->identifier, "A1:B2:C3:D4:E5:F6");
    EXPECT_EQ(delegate->disconnections[0].error, "RemoteHostClosedError");
}
