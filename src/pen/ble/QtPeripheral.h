#pragma once

#include "pen/ble/PeripheralPort.h"

#include <memory>
#include <mutex>

namespace quorvel::pen::ble {

class QtBluetoothThread;
class QtPeripheralLink;

// What the Bluetooth thread learns of one connection and other threads read.
struct QtPeripheralState {
    std::mutex mutex;
    std::weak_ptr<PeripheralPort::Observer> observer;
    std::string identifier;
    std::optional<std::string> name;
    PeripheralState state = PeripheralState::connecting;
    std::optional<std::vector<ServiceInfo>> services;
    int mtu = 0; // the link's ATT MTU; 0 until Qt knows it

    std::shared_ptr<PeripheralPort::Observer> lockObserver()
    {
        std::lock_guard lock(mutex);
        return observer.lock();
    }
};

// One connection made through Qt Bluetooth. Every operation hops onto the Bluetooth thread; once the
// connection is over they do nothing.
class QtPeripheral final : public PeripheralPort {
public:
    QtPeripheral(std::shared_ptr<QtPeripheralState> state, std::weak_ptr<QtPeripheralLink> link,
                 std::weak_ptr<QtBluetoothThread> thread);

    std::string identifier() const override;
    std::optional<std::string> name() const override;
    PeripheralState state() const override;
    std::optional<std::vector<ServiceInfo>> services() const override;
    int maximumWriteLengthWithoutResponse() const override;

    void setObserver(std::weak_ptr<Observer> observer) override;
    void discoverServices(std::vector<BluetoothUuid> filter) override;
    void discoverCharacteristics(const BluetoothUuid& service, std::vector<BluetoothUuid> filter) override;
    void setNotifyValue(bool enabled, const CharacteristicRef& characteristic) override;
    void writeWithResponse(std::vector<std::uint8_t> bytes, const CharacteristicRef& characteristic) override;

private:
    template <typename Work>
    void onLink(Work work);

    const std::shared_ptr<QtPeripheralState> state_;
    const std::weak_ptr<QtPeripheralLink> link_;
    const std::weak_ptr<QtBluetoothThread> thread_;
};

} // namespace quorvel::pen::ble
