/*
 * Forwards the central's Bluetooth reports to the register sheet on the GUI thread. Each report
 * the sheet acts on is copied into a task posted with postToMain. The task reaches the sheet only
 * if its shared handle still exists when the task runs. Connect and failed-connect reports are
 * only traced. The RSSI and the disconnect details are dropped.
 */
#include "views/register/PenRegisterCentralDelegate.h"

#include "platform/MainQueue.h"
#include "platform/Trace.h"
#include "views/register/PenRegisterViewController.h"

namespace quorvel::views {
namespace {

// The sheet handle is a weak pointer to a pointer, so lock() yields a
// shared_ptr<PenRegisterViewController*> and Step is called with both levels dereferenced.
template <typename Step>
void onSheet(const std::weak_ptr<PenRegisterViewController*>& sheet, Step step)
{
    platform::postToMain([sheet, step = std::move(step)] {
        // The lock happens when the task runs, not when it is posted, so a sheet whose destructor
        // reset its handle in between receives nothing.
        if (const auto receiver = sheet.lock())
            step(**receiver);
    });
}

} // namespace

PenRegisterCentralDelegate::PenRegisterCentralDelegate(std::weak_ptr<PenRegisterViewController*> sheet)
    : sheet_(std::move(sheet))
{
}

void PenRegisterCentralDelegate::discoveredPen(const pen::ble::PeripheralInfo& peripheral,
                                               const pen::ble::PenAdvertisementStruct& advertisement, int)
{
    // The peripheral and advertisement are captured by value because the caller's references are
    // only guaranteed for the length of this call, not until the posted task runs.
    onSheet(sheet_, [peripheral, advertisement](PenRegisterViewController& sheet) {
        sheet.discoveredPen(peripheral, advertisement);
    });
}

void PenRegisterCentralDelegate::scanStopped()
{
    onSheet(sheet_, [](PenRegisterViewController& sheet) { sheet.scanStop(); });
}

void PenRegisterCentralDelegate::didConnect(const std::shared_ptr<pen::ble::PeripheralHelper>&)
{
    platform::trace("PenRegisterViewController didConnect");
}

void PenRegisterCentralDelegate::didFailToConnect(const pen::ble::PeripheralInfo&)
{
    platform::trace("PenRegisterViewController didFailToConnect");
}

void PenRegisterCentralDelegate::didDisconnect(pen::ble::CentralPort&, const std::optional<pen::ble::PeripheralInfo>&,
                                               const pen::ble::BluetoothError&)
{
    onSheet(sheet_, [](PenRegisterViewController& sheet) { sheet.didDisconnect(); });
}

void PenRegisterCentralDelegate::bluetoothStateChanged(pen::ble::CentralState state)
{
    onSheet(sheet_, [state](PenRegisterViewController& sheet) { sheet.bluetoothStateChanged(state); });
}

} // namespace quorvel::views
