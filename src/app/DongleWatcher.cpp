#include "app/DongleWatcher.h"

#include "app/connection/CoordinatorPorts.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/window/Alerts.h"
#include "shell/DisconnectAll.h"
#include "shell/NamesAndKeys.h"

#include <utility>

namespace quorvel::app {

using pen::dongle::HIDDongleController;
using pen::dongle::HIDDongleDevice;
using pen::dongle::TessamHIDDongleIdentifier;
using pen::dongle::USBDevice;
using pen::dongle::USBService;

DongleWatcher::DongleWatcher(DongleWatcherServices services)
    : services_(std::move(services))
{
}

DongleWatcher::~DongleWatcher()
{
    // At quit the dongles let their pens go and close their lines, as the Bluetooth pens are let go.
    if (!dongles_.empty())
        shell::DisconnectAllHID(services_.hub);
}

void DongleWatcher::usbDeviceAdded(const USBService& service)
{
    const auto device = USBDevice::make(service);
    if (!device || device->vendorId != TessamHIDDongleIdentifier::vendorID
        || device->productId != TessamHIDDongleIdentifier::productID)
        return;
    dongleArrived(service.syspath(), HIDDongleDevice{service}, services_.calloutPathOf);
}

void DongleWatcher::usbDeviceRemoved(const USBService& service)
{
    // A device that is gone has no identifiers left to read: its path says whether it was ours.
    dongleLeft(service.syspath());
}

void DongleWatcher::dongleArrived(const std::string& key, std::optional<HIDDongleDevice> dongle,
                                  HIDDongleController::CalloutPathReader calloutPathOf)
{
    if (dongles_.contains(key))
        return;
    if (!calloutPathOf)
        calloutPathOf = &HIDDongleController::calloutPathBelow;
    const auto node = dongle ? calloutPathOf(*dongle) : std::nullopt;
    auto controller = HIDDongleController::make(std::move(dongle), services_.appVersion, services_.scheduler,
                                                calloutPathOf, services_.clock, services_.notifications);
    controller->setPenDelegate(services_.hub.weak_from_this());
    // Runs on the receive loop's thread. Everything weakly: the hub keeps the controller, and the
    // watcher is reached only on the main thread.
    controller->setPenLinkObserver([hub = services_.hub.weak_from_this(), weak = weak_from_this(),
                                    controller = std::weak_ptr(controller)](const std::string& mac, bool linked) {
        if (const auto strongHub = hub.lock())
            penLinkChanged(*strongHub, weak, controller, mac, linked);
    });
    const Dongle entry{nextId_++, controller};
    dongles_.emplace(key, entry);
    services_.hub.addConnectedHID(entry.id, {controller, controller->penCommParser(), {}});
    platform::trace("DongleWatcher: dongle", entry.id, "at", node.value_or("(no serial device)"));

    controller->connectDongle();
    if (const auto failure = DongleOpenFailure::of(node, controller->openFailure(), key)) {
        // Known to the watcher alone, so that its going is quiet; the hub offers only open lines.
        services_.hub.removeConnectedHID(entry.id);
        platform::trace("DongleWatcher: dongle", entry.id, "not opened:", failure->device, failure->detail);
        services_.openFailed(*failure);
    }
    services_.donglesChanged();
}

void DongleWatcher::dongleLeft(const std::string& key)
{
    const auto found = dongles_.find(key);
    if (found == dongles_.end())
        return;
    const Dongle dongle = found->second;
    dongles_.erase(found);
    // Closing forgets the pen, which the hub then hears of as lost.
    dongle.controller->closeSerialPort();
    services_.hub.removeConnectedHID(dongle.id);
    platform::trace("DongleWatcher: dongle", dongle.id, "removed");
    services_.donglesChanged();
}

// On the thread that learnt it; the hub takes it at once, so that the pen's answers find their link.
void DongleWatcher::penLinkChanged(pen::ZorPenHelper& hub, const std::weak_ptr<DongleWatcher>& watcher,
                                   const std::weak_ptr<HIDDongleController>& weakController,
                                   const std::string& macAddress, bool linked)
{
    if (linked) {
        if (const auto controller = weakController.lock())
            hub.registerPen(macAddress, {controller, controller->penCommParser(), {}});
        return;
    }
    hub.penDisconnected(macAddress);
    platform::postToMain([weak = watcher, macAddress] {
        if (const auto self = weak.lock())
            self->services_.penLost(macAddress);
    });
}

DongleWatcherServices programDongleServices(pen::ZorPenHelper& hub, platform::Scheduler& scheduler,
                                            std::string appVersion, PenRecords& records,
                                            platform::UserDefaults& defaults,
                                            platform::NotificationCenter& notifications, shell::Alerts& alerts,
                                            const platform::Clock* clock)
{
    namespace names = shell::notification;
    return {hub, scheduler, std::move(appVersion),
            [&records, &defaults, &notifications](const std::string& mac) {
                const std::string account =
                    defaults.stringForKey(shell::defaultsKey::lastLoginAccount).value_or(std::string(shell::Guest));
                records.setPenDisconnected(mac, account);
                notifications.post(names::managementTableShouldReload);
                notifications.post(names::penListChanged);
            },
            [&notifications] { notifications.post(names::managementTableShouldReload); },
            [&alerts](const DongleOpenFailure& failure) {
                // After the arrival has been handled: the alert waits for the user.
                platform::postToMain([&alerts, text = dongleOpenFailureText(failure)] { alerts.showAlert(text); });
            },
            {},
            clock,
            &notifications};
}

} // namespace quorvel::app
