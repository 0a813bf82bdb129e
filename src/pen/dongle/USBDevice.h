#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct udev;
struct udev_device;

namespace quorvel::pen::dongle {

// USB vendor and product of the maker's pen dongle.
struct TessamHIDDongleIdentifier {
    static constexpr std::uint16_t vendorID = 0x21D2;
    static constexpr std::uint16_t productID = 0xA001;
};

// One USB device as udev knows it: the handle the observer reports and the dongle controller keeps.
// Copies share the same udev device; an empty service names no device.
class USBService {
public:
    USBService() = default;
    // Takes over one reference of `device`.
    static USBService adopt(std::shared_ptr<udev> context, udev_device* device);
    static std::optional<USBService> fromSyspath(const std::string& syspath);

    udev_device* device() const { return device_.get(); }
    const std::string& syspath() const { return syspath_; }
    explicit operator bool() const { return device_ != nullptr; }
    friend bool operator==(const USBService& a, const USBService& b) { return a.syspath_ == b.syspath_; }

private:
    std::shared_ptr<udev_device> device_;
    std::string syspath_;
};

// The dongle's USB device, as the dongle controller keeps it.
struct HIDDongleDevice {
    USBService device;
};

// Identity of one USB device, read from sysfs; reading it never opens the device.
struct USBDevice {
    std::uint64_t id = 0; // the device number of its usbfs node; 0 when it has none
    std::uint16_t vendorId = 0;
    std::uint16_t productId = 0;
    std::string name; // the product string, else the kernel name; at most 127 bytes
    std::uint32_t locationId = 0; // bus in the top byte, then one nibble per hub port
    std::optional<std::string> vendorName;
    std::optional<std::string> serialNr;
    std::optional<std::string> bsdPath; // device node of the device's serial (tty) interface

    // None for an empty service or one whose identifiers cannot be read.
    static std::optional<USBDevice> make(const USBService& service);
};

std::shared_ptr<udev> sharedUdevContext();

} // namespace quorvel::pen::dongle
