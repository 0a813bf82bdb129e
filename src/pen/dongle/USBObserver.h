#pragma once

#include "pen/dongle/USBDevice.h"
#include "platform/Clock.h"

#include <memory>
#include <thread>

namespace quorvel::pen::dongle {

// Told on the main thread about every USB device attached and detached.
class USBObservingDelegate {
public:
    virtual ~USBObservingDelegate() = default;
    virtual void usbDeviceAdded(const USBService& service) = 0;
    virtual void usbDeviceRemoved(const USBService& service) = 0;
};

// Watches udev for USB devices: every device present at start and every one attached later is
// reported as added, every one detached as removed. Devices are collected for 700 ms after each
// event and then reported together, on the main thread.
class USBObserver {
public:
    USBObserver(std::weak_ptr<USBObservingDelegate> delegate, platform::Scheduler& scheduler);
    ~USBObserver();
    USBObserver(const USBObserver&) = delete;
    USBObserver& operator=(const USBObserver&) = delete;

private:
    struct State;
    void watch();

    std::shared_ptr<State> state_;
    int wakeFd_ = -1;
    std::thread monitorThread_;
};

} // namespace quorvel::pen::dongle
