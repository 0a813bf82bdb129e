#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::pen::ble {

// A Bluetooth UUID held in its full 128-bit form, so "19F1" and
// "000019F1-0000-1000-8000-00805F9B34FB" are the same value whatever the case of their digits.
class BluetoothUuid {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr BluetoothUuid() = default;
    constexpr explicit BluetoothUuid(const Bytes& bytes)
        : bytes_(bytes)
    {
    }

    // A 16-bit or 32-bit assigned number inside the Bluetooth base UUID.
    static constexpr BluetoothUuid fromShort(std::uint32_t value)
    {
        Bytes bytes = baseBytes();
        bytes[0] = std::uint8_t(value >> 24);
        bytes[1] = std::uint8_t(value >> 16);
        bytes[2] = std::uint8_t(value >> 8);
        bytes[3] = std::uint8_t(value);
        return BluetoothUuid(bytes);
    }

    // Accepts 4 or 8 hexadecimal digits (an assigned number) or the 36-character form.
    static constexpr std::optional<BluetoothUuid> fromString(std::string_view text)
    {
        if (text.size() == 4 || text.size() == 8) {
            std::uint32_t value = 0;
            for (char c : text) {
                const int digit = hexDigit(c);
                if (digit < 0)
                    return std::nullopt;
                value = value << 4 | std::uint32_t(digit);
            }
            return fromShort(value);
        }
        if (text.size() != 36)
            return std::nullopt;
        Bytes bytes{};
        std::size_t out = 0;
        for (std::size_t i = 0; i < text.size();) {
            if (i == 8 || i == 13 || i == 18 || i == 23) {
                if (text[i] != '-')
                    return std::nullopt;
                ++i;
                continue;
            }
            const int high = hexDigit(text[i]);
            const int low = hexDigit(text[i + 1]);
            if (high < 0 || low < 0)
                return std::nullopt;
            bytes[out++] = std::uint8_t(high << 4 | low);
            i += 2;
        }
        return BluetoothUuid(bytes);
    }

    constexpr const Bytes& bytes() const { return bytes_; }

    // The short form ("19F1") for an assigned 16-bit number, otherwise the uppercase 36-character form.
    std::string toString() const;

    friend constexpr bool operator==(const BluetoothUuid&, const BluetoothUuid&) = default;
    friend constexpr auto operator<=>(const BluetoothUuid&, const BluetoothUuid&) = default;

private:
    static constexpr Bytes baseBytes()
    {
        return {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};
    }
    static constexpr int hexDigit(char c)
    {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    }

    Bytes bytes_{};
};

// Compile-time constant from a text that must be valid.
consteval BluetoothUuid bluetoothUuid(std::string_view text)
{
    return BluetoothUuid::fromString(text).value();
}

// A fresh random (version 4) UUID in its uppercase text form.
std::string randomUuidString();

} // namespace quorvel::pen::ble
