#pragma once

#include <QString>

#include <optional>
#include <string>
#include <system_error>

namespace quorvel::app {

// Why a USB pen dongle's serial line could not be opened, and on which device: what the user is
// told, since a dongle whose line is not open does nothing at all.
struct DongleOpenFailure {
    enum class Reason {
        NoSerialDevice, // the USB device shows no serial device to open
        Refused,        // this user may not open the device node
        Busy,           // another program holds the line
        Missing,        // no device node of that name when it was opened
        Gone,           // the device went away while it was being opened
        Failed,         // anything else; `detail` has the system's words
    };
    Reason reason = Reason::Failed;
    std::string device; // the serial device node; the USB device when it has none
    std::string detail;

    // The failure of opening `node`, none when `error` is none; without a node, the USB device
    // `usbDevice` has no serial device.
    static std::optional<DongleOpenFailure> of(const std::optional<std::string>& node,
                                               const std::optional<std::error_code>& error,
                                               const std::string& usbDevice);
};

// The alert's text in the interface language.
QString dongleOpenFailureText(const DongleOpenFailure& failure);

} // namespace quorvel::app
