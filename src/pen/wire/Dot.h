#pragma once

#include "pen/wire/Bytes.h"
#include "pen/wire/PenTypes.h"

#include <array>
#include <cstdint>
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
    static Dot fromBlob16(ByteSpan blob);
    static Dot fromBlob17(ByteSpan blob);

    // The low byte of twist goes into the blob; a larger twist does not fit its one byte.
    DotBlob16 dotBytes16() const;
    DotBlob17 dotBytes17() const;

    friend bool operator==(const Dot&, const Dot&) = default;
};

// Integer part plus a hundredths byte, in single precision (255 hundredths add 2.55).
constexpr float coordinate(std::uint32_t integerPart, std::uint8_t hundredths)
{
    return static_cast<float>(integerPart) + static_cast<float>(hundredths) * 0.01f;
}

void traceDataSizeError(std::string_view typeName);

} // namespace quorvel::pen
