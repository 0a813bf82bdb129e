#pragma once

#include "pen/wire/Bytes.h"
#include "pen/wire/PenTypes.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quorvel::pen {

// The page address of the dots that follow it.
struct PageInfo {
    bool isValid = false;
    std::int64_t section = 0;
    std::int64_t owner = 0;
    std::int64_t note = 0;
    std::int64_t page = 0;
    std::uint8_t eventcount = 0;
    std::int64_t time = 0;

    // Payload of a page-address event; 12 bytes, or 13 with the event counter first.
    static PageInfo read(ByteSpan payload);
    friend bool operator==(const PageInfo&, const PageInfo&) = default;
};

// The sum of 16 bytes, eight at a time: byte pairs into four 16-bit lanes, the lanes added by one
// multiplication. The same on either byte order.
inline std::uint32_t byteSum16(const std::uint8_t* bytes)
{
    constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
    std::uint64_t words[2];
    std::memcpy(words, bytes, sizeof words);
    const std::uint64_t lanes = (words[0] & kEvenBytes) + ((words[0] >> 8) & kEvenBytes) + (words[1] & kEvenBytes) +
                                ((words[1] >> 8) & kEvenBytes);
    return static_cast<std::uint32_t>((lanes * 0x0001000100010001ull) >> 48);
}

// Integer part plus a hundredths byte, in single precision (255 hundredths add 2.55).
constexpr float coordinate(std::uint32_t integerPart, std::uint8_t hundredths)
{
    return static_cast<float>(integerPart) + static_cast<float>(hundredths) * 0.01f;
}

// A dot packed for storage or transfer. Not the same bytes as a dot event payload of the same size.
using DotBlob16 = std::array<std::uint8_t, 16>;
using DotBlob17 = std::array<std::uint8_t, 17>;

// One point of a stroke.
struct Dot {
    // What a dot event carries comes first, in one cache line: a stored-note chunk reads
    // thousands of dots, and each then touches one line instead of three.
    bool isValid = false;
    std::uint8_t nTimeDelta = 0;
    std::uint8_t xtilt = 90;
    std::uint8_t ytilt = 90;
    std::uint16_t twist = 0;
    std::uint8_t eventcount = 0;
    std::array<std::uint8_t, 2> reserved{};
    std::uint8_t nCheckSum = 0;
    std::uint8_t CalCheckSum = 0;
    float force = 0;
    float x = 0;
    float y = 0;
    std::string macAddress; // 12 hex digits fit the string's own buffer: no allocation per dot
    // What the parser or the stored forms add.
    std::uint16_t nTimeDeltaFor17Bytes = 0;
    std::uint8_t twistFor17Bytes = 0;
    PageInfo pageInfo;
    PenTipType penTipType = PenTipType::Normal;
    PenColor penTipColor;
    DotType dotType = DotType::Move;
    std::int64_t time = 0;

    // Payload of a dot event (13 bytes; 14 with the event counter first; 16 with reserved bytes and
    // the pen's checksum). Force is the raw pressure divided by maxForce.
    static Dot readEvent(ByteSpan payload, std::string_view macAddress, float maxForce);
    // The same into this dot: sets what the event carries and leaves every other field as it is,
    // so a dot of the same form can be read again in place without building a new one.
    void assignEvent(ByteSpan payload, std::string_view macAddress, float maxForce);
    // The same without the pen's address, for a reader that gives a whole list of dots their pen's
    // address at once; false (and the dot invalid) when the payload is too short.
    bool assignEventFields(ByteSpan payload, float maxForce);
    // The same for the 16-byte form (reserved bytes and the pen's checksum) at `event`, whose 16
    // bytes the caller has checked. Inline: a stored-note chunk reads thousands of dots this way.
    void assignEvent16(const std::uint8_t* event, float maxForce)
    {
        const auto u16 = [event](std::size_t at) {
            return static_cast<std::uint16_t>(event[at] | event[at + 1] << 8);
        };
        reserved = {event[13], event[14]};
        nCheckSum = event[15];
        CalCheckSum = static_cast<std::uint8_t>(byteSum16(event) - event[15]);
        isValid = true;
        nTimeDelta = event[0];
        force = static_cast<float>(u16(1)) / maxForce;
        x = coordinate(u16(3), event[7]);
        y = coordinate(u16(5), event[8]);
        xtilt = event[9];
        ytilt = event[10];
        twist = u16(11);
    }
    static Dot fromBlob16(ByteSpan blob);
    static Dot fromBlob17(ByteSpan blob);

    // The low byte of twist goes into the blob; a larger twist does not fit its one byte.
    DotBlob16 dotBytes16() const;
    DotBlob17 dotBytes17() const;

    friend bool operator==(const Dot&, const Dot&) = default;
};

void traceDataSizeError(std::string_view typeName);

} // namespace quorvel::pen
