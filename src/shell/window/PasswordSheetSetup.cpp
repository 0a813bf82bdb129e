/*
 * Builds the password sheet's setup from a pen transport by checking its concrete type against the
 * requested connecting type.
 */
#include "shell/window/PasswordSheetSetup.h"

#include "pen/ble/PeripheralHelper.h"
#include "pen/dongle/HIDDongleController.h"

namespace quorvel::shell {

std::optional<PenConnectionSetup> passwordSheetSetup(const std::shared_ptr<pen::PenTransport>& controller,
                                                     pen::PenConnectingType type)
{
    // HID asks for a dongle; any other type is treated as Bluetooth and needs a PeripheralHelper.
    // A null or mismatched controller yields nullopt.
    if (type == pen::PenConnectingType::HID) {
        if (const auto dongle = std::dynamic_pointer_cast<pen::dongle::HIDDongleController>(controller))
            return PenConnectionSetup{dongle, pen::PenConnectingType::HID, dongle->macAddress()};
        return std::nullopt;
    }
    if (const auto peripheral = std::dynamic_pointer_cast<pen::ble::PeripheralHelper>(controller))
        return PenConnectionSetup{peripheral, pen::PenConnectingType::BT, peripheral->macAddress()};
    return std::nullopt;
}

} // namespace quorvel::shell
