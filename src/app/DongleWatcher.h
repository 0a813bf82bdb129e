#pragma once

#include "app/DongleOpenFailure.h"
#include "pen/dongle/HIDDongleController.h"
#include "pen/dongle/USBObserver.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace quorvel::pen {
class ZorPenHelper;
}
namespace quorvel::platform {
class NotificationCenter;
class UserDefaults;
}
namespace quorvel::shell {
class Alerts;
}

namespace quorvel::app {

// What the dongles reach beyond the pen hub; each is called on the main thread.
struct DongleWatcherServices {
    pen::ZorPenHelper& hub;
    platform::Scheduler& scheduler;
    // The program's version text, for the dongle's connect request.
    std::string appVersion;
    // The pen behind a dongle went away: its record is marked disconnected.
    std::function<void(const std::string& macAddress)> penLost;
    // A dongle came or went (the calibration action follows).
    std::function<void()> donglesChanged;
    // A dongle's serial line could not be opened; the dongle is left out of the hub.
    std::function<void(const DongleOpenFailure& failure)> openFailed;
    // Where a dongle's serial device is opened; by default the tty node below its USB device.
    pen::dongle::HIDDongleController::CalloutPathReader calloutPathOf;
    // The time of each pen's set-time request; each parser's own system clock when none.
    const platform::Clock* clock = nullptr;
    // Where each dongle's controller and parser post; nowhere when none.
    platform::NotificationCenter* notifications = nullptr;
};

// The USB pen dongles of the running program: a dongle that appears gets its controller, which goes
// into the hub's dongle table and opens its line; the pen it links is kept by the hub under its MAC
// like a Bluetooth pen's link. A dongle whose line cannot be opened is told and stays out of the
// hub's table, so nothing offers it. A dongle that goes away is closed and taken out, and its pen is
// lost. Every dongle is let go when the watcher ends (at quit). Main thread.
class DongleWatcher final : public pen::dongle::USBObservingDelegate,
                            public std::enable_shared_from_this<DongleWatcher> {
public:
    explicit DongleWatcher(DongleWatcherServices services);
    ~DongleWatcher() override;
    DongleWatcher(const DongleWatcher&) = delete;
    DongleWatcher& operator=(const DongleWatcher&) = delete;

    void usbDeviceAdded(const pen::dongle::USBService& service) override;
    void usbDeviceRemoved(const pen::dongle::USBService& service) override;

    // One dongle under `key` (its USB device's path), its serial device found by `calloutPathOf`.
    void dongleArrived(const std::string& key, std::optional<pen::dongle::HIDDongleDevice> dongle,
                       pen::dongle::HIDDongleController::CalloutPathReader calloutPathOf = {});
    void dongleLeft(const std::string& key);

private:
    struct Dongle {
        std::uint32_t id = 0;
        std::shared_ptr<pen::dongle::HIDDongleController> controller;
    };

    static void penLinkChanged(pen::ZorPenHelper& hub, const std::weak_ptr<DongleWatcher>& watcher,
                               const std::weak_ptr<pen::dongle::HIDDongleController>& controller,
                               const std::string& macAddress, bool linked);

    DongleWatcherServices services_;
    std::map<std::string, Dongle> dongles_;
    std::uint32_t nextId_ = 1;
};

class PenRecords;

// The program's answers: a lost pen's record of the signed-in account (the guest's without one) is
// marked disconnected and the pen lists redraw; a dongle that comes or goes redraws the management
// panel; a dongle whose line cannot be opened is named in an alert that says what failed and what
// to do.
DongleWatcherServices programDongleServices(pen::ZorPenHelper& hub, platform::Scheduler& scheduler,
                                            std::string appVersion, PenRecords& records,
                                            platform::UserDefaults& defaults,
                                            platform::NotificationCenter& notifications, shell::Alerts& alerts,
                                            const platform::Clock* clock = nullptr);

} // namespace quorvel::app
