/*
 * The thread-safe face of one connection: the getters read the shared QtPeripheralState under its
 * mutex, while every operation is posted to the Bluetooth thread and run on the link there. A
 * posted job runs only if both the thread and the link still exist when it is taken up. Calls made
 * once the connection is released, or once the thread is gone, are dropped with no observer
 * callback.
 */
#include "pen/ble/QtPeripheral.h"

#include "pen/ble/QtBluetoothThread.h"
#include "pen/ble/QtPeripheralLink.h"

namespace quorvel::pen::ble {
namespace {
// An ATT write carries the MTU less its 3-byte header; 23 is the least any link has.
constexpr int attHeader = 3;
constexpr int minimumMtu = 23;
} // namespace

QtPeripheral::QtPeripheral(std::shared_ptr<QtPeripheralState> state, std::weak_ptr<QtPeripheralLink> link,
                           std::weak_ptr<QtBluetoothThread> thread)
    : state_(std::move(state))
    , link_(std::move(link))
    , thread_(std::move(thread))
{
}

std::string QtPeripheral::identifier() const
{
    std::lock_guard lock(state_->mutex);
    return state_->identifier;
}

std::optional<std::string> QtPeripheral::name() const
{
    std::lock_guard lock(state_->mutex);
    return state_->name;
}

PeripheralState QtPeripheral::state() const
{
    std::lock_guard lock(state_->mutex);
    return state_->state;
}

std::optional<std::vector<ServiceInfo>> QtPeripheral::services() const
{
    std::lock_guard lock(state_->mutex);
    return state_->services;
}

int QtPeripheral::maximumWriteLengthWithoutResponse() const
{
    std::lock_guard lock(state_->mutex);
    // An MTU of 0 (not yet known) or below 23 still gives 20 bytes; an MTU of 185 gives 182.
    return std::max(state_->mtu, minimumMtu) - attHeader;
}

void QtPeripheral::setObserver(std::weak_ptr<Observer> observer)
{
    std::lock_guard lock(state_->mutex);
    state_->observer = std::move(observer);
}

template <typename Work>
void QtPeripheral::onLink(Work work)
{
    // With the thread gone the work is dropped, never run on the caller's thread.
    auto thread = thread_.lock();
    if (!thread)
        return;
    // The link is only ever touched (and released) on the Bluetooth thread.
    thread->post([link = link_, work = std::move(work)]() mutable {
        // A link released while the job waited in the queue makes the job do nothing.
        if (auto alive = link.lock())
            work(*alive);
    });
}

void QtPeripheral::discoverServices(std::vector<BluetoothUuid> filter)
{
    onLink([filter = std::move(filter)](QtPeripheralLink& link) { link.discoverServices(filter); });
}

void QtPeripheral::discoverCharacteristics(const BluetoothUuid& service, std::vector<BluetoothUuid> filter)
{
    onLink([service, filter = std::move(filter)](QtPeripheralLink& link) {
        link.discoverCharacteristics(service, filter);
    });
}

void QtPeripheral::setNotifyValue(bool enabled, const CharacteristicRef& characteristic)
{
    onLink([enabled, characteristic](QtPeripheralLink& link) { link.setNotifyValue(enabled, characteristic); });
}

void QtPeripheral::writeWithResponse(std::vector<std::uint8_t> bytes, const CharacteristicRef& characteristic)
{
    onLink([bytes = std::move(bytes), characteristic](QtPeripheralLink& link) {
        link.writeWithResponse(bytes, characteristic);
    });
}

} // namespace quorvel::pen::ble
