#pragma once

#include "pen/ble/ZorPenConenctDelegate.h"

#include <memory>

namespace quorvel::views {

class PenRegisterViewController;

// The register sheet's receiver of the central's reports while the sheet is the central's delegate.
// Each report arrives on the Bluetooth queue, is copied, and reaches the sheet on the GUI thread, or
// nothing once the sheet is gone.
class PenRegisterCentralDelegate final : public pen::ble::ZorPenConenctDelegate {
public:
    explicit PenRegisterCentralDelegate(std::weak_ptr<PenRegisterViewController*> sheet);

    void discoveredPen(const pen::ble::PeripheralInfo& peripheral, const pen::ble::PenAdvertisementStruct& advertisement,
                       int rssi) override;
    void scanStopped() override;
    void didConnect(const std::shared_ptr<pen::ble::PeripheralHelper>& transport) override;
    void didFailToConnect(const pen::ble::PeripheralInfo& peripheral) override;
    void didDisconnect(pen::ble::CentralPort& central, const std::optional<pen::ble::PeripheralInfo>& peripheral,
                       const pen::ble::BluetoothError& error) override;
    void bluetoothStateChanged(pen::ble::CentralState state) override;

private:
    const std::weak_ptr<PenRegisterViewController*> sheet_;
};

} // namespace quorvel::views
