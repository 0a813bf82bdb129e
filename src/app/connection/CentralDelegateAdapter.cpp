/*
 * Receives the Bluetooth central's reports and hands each one on to the driver on the main thread.
 * Every handler copies its arguments into a closure posted to the main queue. The closure holds
 * only a weak reference, so a report whose driver is gone by then is dropped. Scan stops and
 * Bluetooth state changes reach nothing beyond a trace.
 */
#include "app/connection/CentralDelegateAdapter.h"

#include "app/connection/CoordinatorDriver.h"
#include "platform/MainQueue.h"
#include "platform/Trace.h"

namespace quorvel::app {

CentralDelegateAdapter::CentralDelegateAdapter(std::weak_ptr<CoordinatorDriver> driver)
    : driver_(std::move(driver))
{
}

void CentralDelegateAdapter::discoveredPen(const pen::ble::PeripheralInfo& peripheral,
                                           const pen::ble::PenAdvertisementStruct& advertisement, int)
{
    // The peripheral and advertisement are captured by value because the references the handler
    // receives last only until it returns.
    platform::postToMain([driver = driver_, peripheral, advertisement] {
        // The driver is locked when the closure runs, not when it is posted.
        if (const auto receiver = driver.lock())
            receiver->discovered(peripheral, advertisement);
    });
}

void CentralDelegateAdapter::scanStopped()
{
    platform::trace("scanStop");
}

void CentralDelegateAdapter::didConnect(const std::shared_ptr<pen::ble::PeripheralHelper>& transport)
{
    // The copied shared pointer keeps the transport alive until the main thread has handled it.
    platform::postToMain([driver = driver_, transport] {
        if (const auto receiver = driver.lock())
            receiver->didConnect(transport);
    });
}

void CentralDelegateAdapter::didFailToConnect(const pen::ble::PeripheralInfo& peripheral)
{
    platform::postToMain([driver = driver_, peripheral] {
        if (const auto receiver = driver.lock())
            receiver->didFailToConnect(peripheral);
    });
}

void CentralDelegateAdapter::didDisconnect(pen::ble::CentralPort&, const std::optional<pen::ble::PeripheralInfo>& peripheral,
                                           const pen::ble::BluetoothError& error)
{
    // The error is only traced; the driver learns of the disconnection without it.
    if (error)
        platform::trace("didDisconnect error:", *error);
    platform::postToMain([driver = driver_, peripheral] {
        if (const auto receiver = driver.lock())
            receiver->didDisconnect(peripheral);
    });
}

void CentralDelegateAdapter::bluetoothStateChanged(pen::ble::CentralState)
{
    // An attempt reads the central's state when it starts and when it times out; a scan asked for
    // while there was no adapter the central runs itself when one comes up.
}

} // namespace quorvel::app
