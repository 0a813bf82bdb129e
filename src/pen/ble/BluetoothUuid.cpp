/*
 * Formats Bluetooth UUIDs as uppercase text and makes random version 4 UUIDs.
 */
#include "pen/ble/BluetoothUuid.h"

#include <cstdio>
#include <random>

namespace quorvel::pen::ble {
namespace {
std::string uuidText(const BluetoothUuid::Bytes& b)
{
    // 36 characters plus the terminator.
    char text[37];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X-%02X%02X-%02X%02X-%02X%02X-%02X%02X%02X%02X%02X%02X", b[0], b[1],
                  b[2], b[3], b[4], b[5], b[6], b[7], b[8], b[9], b[10], b[11], b[12], b[13], b[14], b[15]);
    return text;
}
} // namespace

std::string BluetoothUuid::toString() const
{
    const Bytes base = baseBytes();
    // The short form is used only when bytes 4 to 15 match the base UUID and the first two bytes
    // are zero. fromShort(0x19F1) prints "19F1", while fromShort(0x12345678) prints all 36
    // characters.
    const bool inBase = std::equal(bytes_.begin() + 4, bytes_.end(), base.begin() + 4);
    if (inBase && bytes_[0] == 0 && bytes_[1] == 0) {
        char text[5];
        std::snprintf(text, sizeof text, "%02X%02X", bytes_[2], bytes_[3]);
        return text;
    }
    return uuidText(bytes_);
}

std::string randomUuidString()
{
    // One engine per thread, seeded once, so concurrent callers never share generator state.
    thread_local std::mt19937_64 engine{std::random_device{}()};
    BluetoothUuid::Bytes bytes;
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        const std::uint64_t value = engine();
        for (std::size_t k = 0; k < 8; ++k)
            bytes[i + k] = std::uint8_t(value >> (8 * k));
    }
    // Sets the version nibble to 4 and the variant's top two bits to binary 10, as version 4 UUIDs
    // require.
    bytes[6] = std::uint8_t((bytes[6] & 0x0F) | 0x40);
    bytes[8] = std::uint8_t((bytes[8] & 0x3F) | 0x80);
    return uuidText(bytes);
}

} // namespace quorvel::pen::ble
