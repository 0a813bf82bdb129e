/*
 * Reads a USB device's identity from sysfs through libudev. USBService holds a reference-counted
 * udev_device, and its deleter also keeps the shared udev context alive. USBDevice::make reads
 * from that device the vendor and product numbers, a location packed from the bus and hub ports,
 * optional strings, the node of a tty below the device, and a name cut to 127 bytes. A missing
 * vendor, product, location or name leaves no record.
 */
#include "pen/dongle/USBDevice.h"

#include "platform/Trace.h"

#include <charconv>
#include <libudev.h>
#include <string_view>

namespace quorvel::pen::dongle {
namespace {

std::optional<std::string> sysattr(udev_device* device, const char* name)
{
    const char* value = udev_device_get_sysattr_value(device, name);
    if (!value)
        return std::nullopt;
    // The value is copied out, so the result does not depend on the udev device staying alive.
    return std::string(value);
}

template <typename T>
std::optional<T> number(const std::optional<std::string>& text, int base)
{
    if (!text)
        return std::nullopt;
    T value{};
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value, base);
    // The whole text must be digits of the base. "21D2" in base 16 gives 0x21D2, while "21D2x" or
    // "" give nothing, and so does "10000" for a 16-bit value because it overflows.
    if (error != std::errc{} || stop != end || text->empty())
        return std::nullopt;
    return value;
}

// Bus number in the top byte, then the port of each hub on the way, one nibble each ("1.4.2").
std::optional<std::uint32_t> locationOf(udev_device* device)
{
    const auto bus = number<std::uint32_t>(sysattr(device, "busnum"), 10);
    const auto devpath = sysattr(device, "devpath");
    if (!bus || !devpath)
        return std::nullopt;
    std::uint32_t location = (*bus & 0xFF) << 24;
    int shift = 20;
    std::string_view rest = *devpath;
    // Six nibbles fit below the bus byte, from shift 20 down to 0, and any further ports are left
    // out.
    while (!rest.empty() && shift >= 0) {
        const std::size_t dot = rest.find('.');
        // An empty segment, as in "1..2", fails the number parse and leaves no location at all.
        const auto port = number<std::uint32_t>(std::string(rest.substr(0, dot)), 10);
        if (!port)
            return std::nullopt;
        // A zero port takes no nibble, and nonzero ports are masked to four bits. Bus 3 with
        // devpath "1.4.2" gives 0x03000000 | 0x100000 | 0x40000 | 0x2000 = 0x03142000.
        if (*port != 0) {
            location |= (*port & 0xF) << shift;
            shift -= 4;
        }
        rest = dot == std::string_view::npos ? std::string_view{} : rest.substr(dot + 1);
    }
    return location;
}

// The device node of the first tty below the USB device (its serial interface), if any.
std::optional<std::string> calloutPathBelow(udev_device* device)
{
    udev_enumerate* enumerate = udev_enumerate_new(udev_device_get_udev(device));
    if (!enumerate)
        return std::nullopt;
    std::optional<std::string> path;
    // Matching on the parent limits the scan to devices beneath this one.
    udev_enumerate_add_match_parent(enumerate, device);
    udev_enumerate_add_match_subsystem(enumerate, "tty");
    udev_enumerate_scan_devices(enumerate);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
    {
        udev_device* tty = udev_device_new_from_syspath(udev_device_get_udev(device), udev_list_entry_get_name(entry));
        if (!tty)
            continue;
        if (const char* node = udev_device_get_devnode(tty))
            path = node;
        udev_device_unref(tty);
        // The scan stops at the first tty that has a device node; entries without one are skipped.
        if (path)
            break;
    }
    udev_enumerate_unref(enumerate);
    return path;
}

// At most 127 bytes, without cutting a UTF-8 sequence in two.
std::string registryName(std::string name)
{
    if (name.size() <= 127)
        return name;
    std::size_t cut = 127;
    // Byte 127 is the first byte dropped, and while it is a UTF-8 continuation byte the cut moves
    // back toward the lead byte. A three-byte character at bytes 126 to 128 gives cut 126, so the
    // string keeps 126 bytes and loses the whole character.
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80)
        --cut;
    name.resize(cut);
    return name;
}

} // namespace

std::shared_ptr<udev> sharedUdevContext()
{
    // The context is created once per process, on the first call. A null result from udev_new() is
    // kept and not retried.
    static const std::shared_ptr<udev> context(udev_new(), [](udev* u) { udev_unref(u); });
    return context;
}

USBService USBService::adopt(std::shared_ptr<udev> context, udev_device* device)
{
    USBService service;
    // A null device gives an empty service, which converts to false.
    if (!device)
        return service;
    // The device keeps its udev context alive for as long as it is held.
    service.device_.reset(device, [context = std::move(context)](udev_device* d) { udev_device_unref(d); });
    if (const char* syspath = udev_device_get_syspath(device))
        service.syspath_ = syspath;
    return service;
}

std::optional<USBService> USBService::fromSyspath(const std::string& syspath)
{
    auto context = sharedUdevContext();
    if (!context)
        return std::nullopt;
    udev_device* device = udev_device_new_from_syspath(context.get(), syspath.c_str());
    if (!device)
        return std::nullopt;
    return adopt(std::move(context), device);
}

std::optional<USBDevice> USBDevice::make(const USBService& service)
{
    udev_device* device = service.device();
    if (!device)
        return std::nullopt;
    USBDevice record;
    record.id = udev_device_get_devnum(device);
    // A zero device number is only traced; the record is still built.
    if (record.id == 0)
        platform::trace("Error getting device id");
    const auto vendor = number<std::uint16_t>(sysattr(device, "idVendor"), 16);
    const auto product = number<std::uint16_t>(sysattr(device, "idProduct"), 16);
    const auto location = locationOf(device);
    // Without vendor, product or location there is no record; the string attributes read below are
    // optional.
    if (!vendor || !product || !location)
        return std::nullopt;
    record.vendorId = *vendor;
    record.productId = *product;
    record.locationId = *location;
    record.vendorName = sysattr(device, "manufacturer");
    record.serialNr = sysattr(device, "serial");
    record.bsdPath = calloutPathBelow(device);
    const char* fallback = udev_device_get_sysname(device);
    const auto product_name = sysattr(device, "product");
    if (!product_name && !fallback)
        return std::nullopt;
    // The product string is preferred, and the kernel's name for the device is used only when it
    // is missing.
    record.name = registryName(product_name ? *product_name : std::string(fallback));
    return record;
}

} // namespace quorvel::pen::dongle
