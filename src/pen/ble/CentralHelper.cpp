/*
 * Drives the Bluetooth LE central for pens. make() registers the helper as the central's observer.
 * Scan calls clear the pen list and ask the central for the two connectable pen services, and the
 * observer callbacks fill that list and pass events on to the delegate. One mutex guards the
 * delegate, the stop timer, the pen list, the wanted-scan flag and the last state; calls into the
 * central and the delegate are made after it is released. On a connection the pen's transport is
 * built here and given the advertisement last seen for that identifier.
 */
#include "pen/ble/CentralHelper.h"

#include "pen/ble/PenGattIdentifiers.h"
#include "pen/ble/PeripheralHelper.h"
#include "platform/Trace.h"

#include <algorithm>
#include <chrono>

namespace quorvel::pen::ble {
namespace {
// The delayed cancel is 500 seconds, not half a second.
constexpr auto disconnectDelay = std::chrono::seconds(500);

// Converts seconds to the scheduler's Duration and caps it; e.g. 10.0 gives 10 s, while 1e12 is
// cut to 31,536,000 s (365 days of 86,400 s).
platform::Duration timerDelay(double seconds)
{
    // Negative or not-a-number delays fire at once; a year is as long as any timer needs to wait.
    if (!(seconds > 0))
        return platform::Duration{0};
    constexpr double longest = 365.0 * 24 * 60 * 60;
    return std::chrono::duration_cast<platform::Duration>(std::chrono::duration<double>(std::min(seconds, longest)));
}

// True when any advertised UUID is one of the three pen service ids; the advertised-only id counts
// here although scans never ask for it.
bool namesPenService(const std::vector<BluetoothUuid>& services)
{
    return std::any_of(services.begin(), services.end(), [](const BluetoothUuid& uuid) {
        return uuid == PEN_ADVERTISED_SERVICE_UUID || uuid == PEN_SERVICE_UUID || uuid == PEN_SERVICE_UUID_128;
    });
}

// Maps each CentralState to its trace text; a value outside the enumerators gives null, and
// centralDidUpdateState then ignores that report entirely.
const char* stateTrace(CentralState state)
{
    switch (state) {
    case CentralState::unknown: return ".unknown state";
    case CentralState::resetting: return ".resetting state";
    case CentralState::unsupported: return ".unsupoprted state";
    case CentralState::unauthorized: return ".unauthorized state";
    case CentralState::poweredOff: return ".poewerdOff state";
    case CentralState::poweredOn: return ".poweredOn state";
    }
    return nullptr;
}
} // namespace

// The constructor is private, so every helper is owned by a shared_ptr: the weak_from_this used by
// the timers and transports depends on that. The observer is set after construction because shared
// ownership does not exist inside the constructor, and the central receives only a weak reference.
std::shared_ptr<CentralHelper> CentralHelper::make(std::shared_ptr<CentralPort> central, platform::Scheduler& scheduler,
                                                   std::string programVersion, const platform::Clock* clock,
                                                   platform::NotificationCenter* notifications)
{
    std::shared_ptr<CentralHelper> helper(
        new CentralHelper(std::move(central), scheduler, std::move(programVersion), clock, notifications));
    helper->central_->setObserver(helper);
    return helper;
}

CentralHelper::CentralHelper(std::shared_ptr<CentralPort> central, platform::Scheduler& scheduler,
                             std::string programVersion, const platform::Clock* clock,
                             platform::NotificationCenter* notifications)
    : central_(std::move(central))
    , scheduler_(scheduler)
    , programVersion_(std::move(programVersion))
    , clock_(clock)
    , notifications_(notifications)
{
}

// A pending stop timer is cancelled; had it fired, its weak reference would have found nothing
// anyway.
CentralHelper::~CentralHelper()
{
    if (timer_)
        scheduler_.cancel(*timer_);
}

void CentralHelper::setDelegate(std::shared_ptr<ZorPenConenctDelegate> delegate)
{
    std::lock_guard lock(mutex_);
    delegate_ = std::move(delegate);
}

std::shared_ptr<ZorPenConenctDelegate> CentralHelper::delegate() const
{
    std::lock_guard lock(mutex_);
    return delegate_;
}

// Forgets the pens seen so far and marks the scan as wanted, then restarts the central's scan with
// duplicates allowed, so repeated advertisements keep refreshing the list entries and their rssi.
void CentralHelper::restartScan()
{
    {
        std::lock_guard lock(mutex_);
        penList_.clear();
        scanWanted_ = true;
    }
    central_->stopScan();
    central_->scanForPeripherals({PEN_SERVICE_UUID, PEN_SERVICE_UUID_128}, true);
}

void CentralHelper::startScan(double timeout)
{
    restartScan();
    // A timeout of 0 arms no timer but leaves a pending one in place, so an earlier timed scan can
    // still stop this one; a negative timeout stops the scan at once.
    if (timeout != 0)
        startScanTimer(timeout);
}

void CentralHelper::startScanWithoutTimer()
{
    platform::trace("Scan Start!");
    cancelScanTimer();
    restartScan();
}

void CentralHelper::startScanTimer(double timeout)
{
    std::lock_guard lock(mutex_);
    if (timer_)
        return;
    // The closure holds only a weak reference, so a timer that fires after the helper is gone does
    // nothing. When it does fire, stopScan resets timer_, which lets the next timed scan arm
    // again.
    timer_ = scheduler_.schedule(timerDelay(timeout), [weak = weak_from_this()] {
        if (auto self = weak.lock())
            self->stopScanTimer();
    });
}

void CentralHelper::stopScanTimer()
{
    stopScan();
}

void CentralHelper::cancelScanTimer()
{
    std::lock_guard lock(mutex_);
    if (timer_)
        scheduler_.cancel(*timer_);
    timer_.reset();
}

void CentralHelper::stopScan()
{
    // The flag is cleared before the adapter state is checked, so a later power-on does not resume
    // a stopped scan.
    cancelScanTimer();
    {
        std::lock_guard lock(mutex_);
        scanWanted_ = false;
    }
    const auto delegate = this->delegate();
    // When the adapter is not powered on, the central is not asked to stop and scanStopped is not
    // sent.
    if (central_->state() != CentralState::poweredOn)
        return;
    central_->stopScan();
    if (delegate)
        delegate->scanStopped();
}

void CentralHelper::disconnectPeripheral(const std::string& peripheral)
{
    // The timer id is discarded, so this class cannot withdraw the cancel. The closure holds the
    // central by shared pointer and reaches it even after this helper is gone.
    scheduler_.schedule(disconnectDelay, [central = central_, peripheral] {
        central->cancelPeripheralConnection(peripheral);
    });
}

std::vector<PenListEntry> CentralHelper::penList() const
{
    std::lock_guard lock(mutex_);
    return penList_;
}

void CentralHelper::centralDidUpdateState(CentralState state)
{
    const char* text = stateTrace(state);
    if (!text)
        return;
    platform::trace(text);
    bool resumeScan = false;
    {
        std::lock_guard lock(mutex_);
        // The first report is the adapter as found at start, where the scan was handed over as asked.
        resumeScan = state == CentralState::poweredOn && lastState_ != CentralState::unknown
                     && lastState_ != CentralState::poweredOn && scanWanted_;
        lastState_ = state;
    }
    if (resumeScan) {
        platform::trace("An adapter came up: the scan asked for runs now");
        restartScan();
    }
    const auto receiver = delegate();
    if (!receiver)
        return;
    // A power-off reaches the delegate first as a disconnect with no peripheral and no error, then
    // as the state change.
    if (state == CentralState::poweredOff)
        receiver->didDisconnect(*central_, std::nullopt, std::nullopt);
    receiver->bluetoothStateChanged(state);
}

void CentralHelper::centralDidDiscover(const PeripheralInfo& peripheral, const AdvertisementData& advertisement,
                                       int rssi)
{
    // Advertisements without a pen service are dropped before they are parsed or listed.
    if (!advertisement.serviceUuids || !namesPenService(*advertisement.serviceUuids))
        return;
    const PenAdvertisementStruct penAdvertisement(advertisement);
    std::shared_ptr<ZorPenConenctDelegate> receiver;
    {
        // One entry per pen: a scan without a timer would otherwise grow the list with every advertisement.
        std::lock_guard lock(mutex_);
        auto entry = std::find_if(penList_.begin(), penList_.end(), [&](const PenListEntry& e) {
            return e.peripheral.identifier == peripheral.identifier;
        });
        if (entry == penList_.end())
            penList_.push_back({peripheral, penAdvertisement, rssi});
        else
            *entry = {peripheral, penAdvertisement, rssi};
        receiver = delegate_;
    }
    // The delegate is called outside the lock for every matching advertisement, repeats included.
    if (receiver)
        receiver->discoveredPen(peripheral, penAdvertisement, rssi);
}

void CentralHelper::centralDidConnect(const std::shared_ptr<PeripheralPort>& peripheral)
{
    platform::trace("centralManager - didConnect epripheral");
    platform::trace("central manageer peri - :", peripheral->name().value_or(std::string{}));
    // The transport gets a weak reference back to this helper, so it does not keep the helper
    // alive.
    auto transport = PeripheralHelper::make(peripheral, scheduler_, weak_from_this(), programVersion_, clock_,
                                            notifications_);
    std::optional<PenAdvertisementStruct> seen;
    std::shared_ptr<ZorPenConenctDelegate> receiver;
    {
        std::lock_guard lock(mutex_);
        const std::string identifier = peripheral->identifier();
        auto entry = std::find_if(penList_.begin(), penList_.end(), [&](const PenListEntry& e) {
            return e.peripheral.identifier == identifier;
        });
        // A pen missing from the list, for example after restartScan cleared it, leaves the
        // transport with its default advertisement and MAC.
        if (entry != penList_.end())
            seen = entry->penAdvertisementStruct;
        receiver = delegate_;
    }
    if (seen) {
        transport->setPenAdvertisement(*seen);
        transport->setMacAddress(seen->mac);
    }
    transport->setCentralManager(central_);
    if (receiver)
        receiver->didConnect(transport);
}

void CentralHelper::centralDidDisconnect(const PeripheralInfo& peripheral, const BluetoothError& error)
{
    platform::trace("centralManager Peripheral Disconnected");
    // Forwards the peripheral's info and the error unchanged.
    if (auto receiver = delegate())
        receiver->didDisconnect(*central_, peripheral, error);
}

} // namespace quorvel::pen::ble
