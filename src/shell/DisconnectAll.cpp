#include "shell/DisconnectAll.h"

#include "store/RegisteredPens.h"

#include "pen/dongle/HIDDongleController.h"
#include "platform/MainQueue.h"
#include "platform/Trace.h"

#include <iostream>
#include <memory>
#include <string>

namespace quorvel::shell {
namespace {
using platform::trace;

void showAllPenDisconnectedAlert(pen::ZorPenHelper& hub)
{
    auto shell = hub.shell();
    if (!shell) {
        trace("All pens disconnected alert: no shell... return");
        return;
    }
    platform::postToMain([shell = std::move(shell)] {
        shell->showAlert(shell->localizedString("Dialog_allPenDisconnected"));
    });
}
} // namespace

void DisconnectAllPen(std::string_view account, pen::ZorPenHelper& hub)
{
    trace("========== DisconnectAllPen ==========");
    const auto macs = store::getConnectedPenMacList(account);
    if (macs.empty())
        return;
    bool cleared = false;
    for (const auto& mac : macs) {
        trace("disconnectedPen : " + mac);
        if (const auto link = hub.penForMacAddress(mac); link && link->transport)
            link->transport->disconnect();
        // Every account's flags, once per pen: the accounts share the machine's pens. One write
        // that commits clears them all.
        cleared = store::setAllPenDisconnected() || cleared;
    }
    // The alert says the pens are marked disconnected; it is shown only when they are.
    if (!cleared) {
        trace("DisconnectAllPen: the connected flags could not be cleared; no alert");
        return;
    }
    showAllPenDisconnectedAlert(hub);
}

void DisconnectAllHID(pen::ZorPenHelper& hub)
{
    trace("========== DisconnectAllHID ==========");
    std::cout << "DisconnectAllHID: disconnecting the pen of every dongle" << std::endl;
    for (const auto& [port, link] : hub.connectedHIDDict()) {
        std::cout << "DisconnectAllHID: dongle " << port << std::endl;
        const auto controller = std::dynamic_pointer_cast<pen::dongle::HIDDongleController>(link.transport);
        if (!controller)
            continue;
        // Sends the dongle's pen-disconnect request and forgets the pen and its state.
        controller->disconnectPen();
        controller->closeSerialPort();
    }
    hub.clearConnectedHIDDict();
}

} // namespace quorvel::shell
