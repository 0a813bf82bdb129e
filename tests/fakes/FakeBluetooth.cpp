/*
 * Stands in for the Bluetooth central and peripheral ports in tests. Each fake records what the
 * code under test asks for under its own mutex and lets the test inject the radio's answers. An
 * injected answer updates the fake's state first and then reaches the observer. Observers are held
 * weakly and called outside the lock, so a callback can query the fake again without deadlocking,
 * and an expired observer only skips the callback.
 */
#include "fakes/FakeBluetooth.h"

#include <algorithm>

namespace quorvel::pen::ble::fake {

FakePeripheral::FakePeripheral(std::string identifier, std::optional<std::string> name)
    : identifier_(std::move(identifier))
    , name_(std::move(name))
{
}

PeripheralState FakePeripheral::state() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

std::optional<std::vector<ServiceInfo>> FakePeripheral::services() const
{
    std::lock_guard lock(mutex_);
    // Returns a copy, which stays empty until answerServices gives a list.
    return services_;
}

int FakePeripheral::maximumWriteLengthWithoutResponse() const
{
    std::lock_guard lock(mutex_);
    return maximumWriteLength_;
}

void FakePeripheral::setObserver(std::weak_ptr<Observer> observer)
{
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

// The filter is ignored; only the number of requests is counted.
void FakePeripheral::discoverServices(std::vector<BluetoothUuid>)
{
    std::lock_guard lock(mutex_);
    ++serviceDiscoveries_;
}

void FakePeripheral::discoverCharacteristics(const BluetoothUuid& service, std::vector<BluetoothUuid> filter)
{
    std::lock_guard lock(mutex_);
    characteristicDiscoveries_.emplace_back(service, std::move(filter));
}

void FakePeripheral::setNotifyValue(bool enabled, const CharacteristicRef& characteristic)
{
    std::lock_guard lock(mutex_);
    notifySwitches_.push_back({characteristic, enabled});
}

void FakePeripheral::setWriteSink(WriteSink sink)
{
    std::lock_guard lock(mutex_);
    writeSink_ = std::move(sink);
}

void FakePeripheral::writeWithResponse(std::vector<std::uint8_t> bytes, const CharacteristicRef& characteristic)
{
    // The sink is copied under the lock, so it is called as it stood at the time of the write even
    // if setWriteSink runs meanwhile.
    WriteSink sink;
    {
        std::lock_guard lock(mutex_);
        // The write is recorded before the sink runs, so writes() already lists it when the
        // scripted pen answers. No didWriteValue follows; the test sends it with answerWrite.
        writes_.push_back({characteristic, bytes});
        sink = writeSink_;
    }
    // Outside the lock: the pen's answer comes back through notify() on this thread.
    if (sink)
        sink(bytes);
}

int FakePeripheral::serviceDiscoveries() const
{
    std::lock_guard lock(mutex_);
    return serviceDiscoveries_;
}

std::vector<std::pair<BluetoothUuid, std::vector<BluetoothUuid>>> FakePeripheral::characteristicDiscoveries() const
{
    std::lock_guard lock(mutex_);
    return characteristicDiscoveries_;
}

std::vector<FakePeripheral::NotifySwitch> FakePeripheral::notifySwitches() const
{
    std::lock_guard lock(mutex_);
    return notifySwitches_;
}

std::vector<FakePeripheral::Write> FakePeripheral::writes() const
{
    std::lock_guard lock(mutex_);
    return writes_;
}

std::vector<std::size_t> FakePeripheral::writeLengths() const
{
    std::vector<std::size_t> lengths;
    // Takes a single locked snapshot through writes().
    for (const Write& write : writes())
        lengths.push_back(write.bytes.size());
    return lengths;
}

// Changes the state silently, with no observer callback.
void FakePeripheral::setState(PeripheralState state)
{
    std::lock_guard lock(mutex_);
    state_ = state;
}

void FakePeripheral::setMaximumWriteLength(int length)
{
    std::lock_guard lock(mutex_);
    maximumWriteLength_ = length;
}

std::shared_ptr<PeripheralPort::Observer> FakePeripheral::observer() const
{
    std::lock_guard lock(mutex_);
    return observer_.lock();
}

void FakePeripheral::answerServices(const std::optional<std::vector<BluetoothUuid>>& services,
                                    const BluetoothError& error)
{
    {
        std::lock_guard lock(mutex_);
        // A list replaces earlier services together with their characteristics; a nullopt answer,
        // as on an error, keeps what was there.
        if (services) {
            services_.emplace();
            for (const BluetoothUuid& uuid : *services)
                services_->push_back({uuid, {}});
        }
    }
    // The state is updated before the callback, so an observer reading services() inside it sees
    // the new list.
    if (auto receiver = observer())
        receiver->didDiscoverServices(services, error);
}

void FakePeripheral::answerCharacteristics(const BluetoothUuid& service,
                                           const std::optional<std::vector<BluetoothUuid>>& characteristics,
                                           const BluetoothError& error)
{
    {
        std::lock_guard lock(mutex_);
        // Characteristics are appended, so answering twice for one service lists them twice, and
        // nothing is added for a service not yet discovered. Each starts out not notifying.
        if (services_ && characteristics)
            for (ServiceInfo& info : *services_)
                if (info.uuid == service)
                    for (const BluetoothUuid& uuid : *characteristics)
                        info.characteristics.push_back({uuid, false});
    }
    if (auto receiver = observer())
        receiver->didDiscoverCharacteristics(service, characteristics, error);
}

void FakePeripheral::answerNotification(const CharacteristicRef& characteristic, bool isNotifying,
                                        const BluetoothError& error)
{
    {
        std::lock_guard lock(mutex_);
        // Only a characteristic already stored under that service is marked; the callback fires
        // either way.
        if (services_)
            for (ServiceInfo& info : *services_)
                for (CharacteristicInfo& c : info.characteristics)
                    if (info.uuid == characteristic.service && c.uuid == characteristic.characteristic)
                        c.isNotifying = isNotifying;
    }
    if (auto receiver = observer())
        receiver->didUpdateNotificationState(characteristic, isNotifying, error);
}

void FakePeripheral::notify(const CharacteristicRef& characteristic,
                            const std::optional<std::vector<std::uint8_t>>& value, const BluetoothError& error)
{
    // The value goes straight to the observer; nothing is stored.
    if (auto receiver = observer())
        receiver->didUpdateValue(characteristic, value, error);
}

void FakePeripheral::answerWrite(const CharacteristicRef& characteristic, const BluetoothError& error)
{
    if (auto receiver = observer())
        receiver->didWriteValue(characteristic, error);
}

void FakePeripheral::connectAsPen(const BluetoothUuid& service, const BluetoothUuid& write,
                                  const BluetoothUuid& notification)
{
    // The order matters: characteristics are only stored under a known service, and notification
    // state only on a stored characteristic.
    answerServices(std::vector<BluetoothUuid>{service});
    answerCharacteristics(service, std::vector<BluetoothUuid>{write, notification});
    answerNotification({service, notification}, true);
}

void FakeCentral::setObserver(std::weak_ptr<Observer> observer)
{
    std::lock_guard lock(mutex_);
    observer_ = std::move(observer);
}

CentralState FakeCentral::state() const
{
    std::lock_guard lock(mutex_);
    return state_;
}

void FakeCentral::scanForPeripherals(std::vector<BluetoothUuid> services, bool allowDuplicates)
{
    std::lock_guard lock(mutex_);
    // calls_ keeps the order of every request across kinds, while scans_ keeps each scan's
    // arguments.
    calls_.push_back({Call::scan, {}});
    scans_.push_back({std::move(services), allowDuplicates});
}

void FakeCentral::stopScan()
{
    std::lock_guard lock(mutex_);
    calls_.push_back({Call::stopScan, {}});
}

// Only recorded; the test completes the connection with connectPeripheral.
void FakeCentral::connect(const std::string& peripheral)
{
    std::lock_guard lock(mutex_);
    calls_.push_back({Call::connect, peripheral});
}

void FakeCentral::cancelPeripheralConnection(const std::string& peripheral)
{
    std::lock_guard lock(mutex_);
    calls_.push_back({Call::cancel, peripheral});
}

std::vector<FakeCentral::Record> FakeCentral::calls() const
{
    std::lock_guard lock(mutex_);
    return calls_;
}

std::vector<FakeCentral::Scan> FakeCentral::scans() const
{
    std::lock_guard lock(mutex_);
    return scans_;
}

std::vector<std::string> FakeCentral::cancels() const
{
    std::vector<std::string> peripherals;
    // Filters the ordered log, so cancels come back in the order they were made, duplicates
    // included.
    for (const Record& record : calls())
        if (record.call == Call::cancel)
            peripherals.push_back(record.peripheral);
    return peripherals;
}

void FakeCentral::clearCalls()
{
    std::lock_guard lock(mutex_);
    // Clears both logs together so that calls() and scans() stay in step.
    calls_.clear();
    scans_.clear();
}

std::shared_ptr<CentralPort::Observer> FakeCentral::observer() const
{
    std::lock_guard lock(mutex_);
    return observer_.lock();
}

void FakeCentral::setState(CentralState state)
{
    {
        std::lock_guard lock(mutex_);
        // The stored state changes before the callback, so state() inside it already returns the
        // new value.
        state_ = state;
    }
    if (auto receiver = observer())
        receiver->centralDidUpdateState(state);
}

void FakeCentral::advertise(const PeripheralInfo& peripheral, const AdvertisementData& advertisement, int rssi)
{
    // Forwarded only; the central keeps no record of what was advertised.
    if (auto receiver = observer())
        receiver->centralDidDiscover(peripheral, advertisement, rssi);
}

void FakeCentral::connectPeripheral(const std::shared_ptr<FakePeripheral>& peripheral)
{
    if (auto receiver = observer())
        receiver->centralDidConnect(peripheral);
}

void FakeCentral::disconnectPeripheral(const PeripheralInfo& peripheral, const BluetoothError& error)
{
    if (auto receiver = observer())
        receiver->centralDidDisconnect(peripheral, error);
}

} // namespace quorvel::pen::ble::fake
