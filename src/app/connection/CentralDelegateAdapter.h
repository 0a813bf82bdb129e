#pragma once

#include "pen/ble/ZorPenConenctDelegate.h"

#include <memory>

namespace quorvel::app {

class CoordinatorDriver;

// The main view's receiver of the central's reports. Each report arrives on the Bluetooth queue,
// is copied, and goes on to the driver on the main thread, where the coordinator's fields live.
class CentralDelegateAdapter final : public pen::ble::ZorPenConenctDelegate {
public:
    explicit CentralDelegateAdapter(std::weak_ptr<CoordinatorDriver> driver);

    void discoveredPen(const pen::ble::PeripheralInfo& peripheral, const pen::ble::PenAdvertisementStruct& advertisement,
                       int rssi) override;
    void scanStopped() override;
    void didConnect(const std::shared_ptr<pen::ble::PeripheralHelper>& transport) override;
    void didFailToConnect(const pen::ble::PeripheralInfo& peripheral) override;
    void didDisconnect(pen::ble::CentralPort& central, const std::optional<pen::ble::PeripheralInfo>& peripheral,
                       const pen::ble::BluetoothError& error) override;
    void bluetoothStateChanged(pen::ble::CentralState state) override;

private:
    const std::weak_ptr<CoordinatorDriver> driver_;
};

} // namespace quorvel::app
