#pragma once

#include "pen/ble/CentralPort.h"
#include "pen/ble/PenAdvertisementStruct.h"

#include <memory>
#include <optional>

namespace quorvel::pen::ble {

class PeripheralHelper;

// The one receiver of the central's reports. Every call arrives on the Bluetooth queue;
// a receiver that touches views hops to the main queue itself.
class ZorPenConenctDelegate {
public:
    virtual ~ZorPenConenctDelegate() = default;

    // Every accepted advertisement, repeats included.
    virtual void discoveredPen(const PeripheralInfo& peripheral, const PenAdvertisementStruct& advertisement,
                               int rssi) = 0;
    // A scan was stopped while the central was powered on.
    virtual void scanStopped() = 0;
    // A pen connected; the receiver keeps the transport or lets it go.
    virtual void didConnect(const std::shared_ptr<PeripheralHelper>& transport) = 0;
    // Never raised by the central; there for receivers that share the role.
    virtual void didFailToConnect(const PeripheralInfo& peripheral) = 0;
    // A pen disconnected, or (no peripheral, no error) Bluetooth was switched off or is missing.
    virtual void didDisconnect(CentralPort& central, const std::optional<PeripheralInfo>& peripheral,
                               const BluetoothError& error) = 0;
    // The central's state changed: an adapter appeared, went away, or was switched on or off. This
    // desktop shows no power alert of its own, so the receiver tells the user itself.
    virtual void bluetoothStateChanged(CentralState state) = 0;
};

} // namespace quorvel::pen::ble
