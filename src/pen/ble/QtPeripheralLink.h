#pragma once

#include "pen/ble/PeripheralPort.h"
#include "pen/ble/QtPeripheral.h"

#include <QBluetoothDeviceInfo>
#include <QLowEnergyController>
#include <QLowEnergyService>
#include <QObject>

#include <deque>
#include <functional>
#include <map>
#include <memory>

namespace quorvel::pen::ble {

// The Bluetooth-thread side of one connection: its QLowEnergyController and service objects, and
// the bookkeeping that turns Qt's signals into the peripheral observer's calls. Lives and dies on
// the Bluetooth thread, never inside one of its own signals.
class QtPeripheralLink final : public QObject, public std::enable_shared_from_this<QtPeripheralLink> {
public:
    struct Events {
        std::function<void(const std::shared_ptr<QtPeripheralLink>&)> connected;
        std::function<void(const PeripheralInfo&, const BluetoothError&)> disconnected;
        // The connection is over (or never came up); the owner may release the link.
        std::function<void(const QtPeripheralLink*)> ended;
    };

    QtPeripheralLink(const QBluetoothDeviceInfo& device, Events events);
    ~QtPeripheralLink() override;

    const std::shared_ptr<QtPeripheralState>& state() const { return state_; }
    bool isActive() const;
    void connectToDevice();
    void disconnectFromDevice();
    void discoverServices(const std::vector<BluetoothUuid>& filter);
    void discoverCharacteristics(const BluetoothUuid& service, const std::vector<BluetoothUuid>& filter);
    void setNotifyValue(bool enabled, const CharacteristicRef& characteristic);
    void writeWithResponse(const std::vector<std::uint8_t>& bytes, const CharacteristicRef& characteristic);

private:
    struct Service {
        std::unique_ptr<QLowEnergyService> service;
        std::vector<BluetoothUuid> filter;
        bool detailsWanted = false;
        // Qt answers writes in the order they were asked, but its error signal names no characteristic.
        std::deque<BluetoothUuid> writes;
        std::deque<std::pair<BluetoothUuid, bool>> notifySwitches;
    };

    Service* serviceObject(const BluetoothUuid& uuid);
    void connectServiceSignals(const BluetoothUuid& uuid, QLowEnergyService& service);
    void reportCharacteristics(const BluetoothUuid& uuid, Service& service);
    void serviceError(const BluetoothUuid& uuid, QLowEnergyService::ServiceError error);
    void notifySwitched(const BluetoothUuid& service, const BluetoothUuid& characteristic, bool notifying,
                        const BluetoothError& error);
    void setState(PeripheralState state);
    void onControllerError(QLowEnergyController::Error error);
    void onDiscoveryFinished();

    const std::shared_ptr<QtPeripheralState> state_ = std::make_shared<QtPeripheralState>();
    Events events_;
    std::unique_ptr<QLowEnergyController> controller_;
    std::map<BluetoothUuid, Service> services_;
    std::vector<BluetoothUuid> serviceFilter_;
    bool servicesWanted_ = false;
    bool wasConnected_ = false;
    BluetoothError lastError_;
};

} // namespace quorvel::pen::ble
