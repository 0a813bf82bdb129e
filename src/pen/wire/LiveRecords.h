#pragma once

#include "pen/wire/Bytes.h"
#include "pen/wire/Dot.h"
#include "pen/wire/PenTypes.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::pen {

// Pen down or up, older pens. An unknown up/down byte reads as Down.
struct PenUpDown {
    bool isValid = false;
    std::int64_t time = 0;
    DotType upDown = DotType::Down;
    PenTipType penTipType = PenTipType::Normal;
    PenColor penColor;

    static PenUpDown read(ByteSpan payload);
    friend bool operator==(const PenUpDown&, const PenUpDown&) = default;
};

struct PenDown {
    bool isValid = false;
    std::uint8_t eventcount = 0;
    std::int64_t time = 0;
    PenTipType penTipType = PenTipType::Normal;
    PenColor penColor;

    static PenDown read(ByteSpan payload);
    friend bool operator==(const PenDown&, const PenDown&) = default;
};

// The pen's counters of the stroke it just finished.
struct PenUp {
    bool isValid = false;
    std::uint8_t eventcount = 0;
    std::int64_t time = 0;
    std::uint16_t dotcount = 0;
    std::uint16_t totalcount = 0;
    std::uint16_t processcount = 0;
    std::uint16_t successcount = 0;
    std::uint16_t sendcount = 0;

    static PenUp read(ByteSpan payload);
    friend bool operator==(const PenUp&, const PenUp&) = default;
};

// Compact dot forms: position and time delta only.
struct DotStruct2 {
    bool isValid = false;
    std::uint8_t nTimeDelta = 0;
    float x = 0;
    float y = 0;
    std::string macAddress;

    static DotStruct2 read(ByteSpan payload);
    friend bool operator==(const DotStruct2&, const DotStruct2&) = default;
    Dot toDot() const;
};

struct DotStruct3 {
    bool isValid = false;
    std::uint8_t nTimeDelta = 0;
    float x = 0;
    float y = 0;
    std::string macAddress;

    static DotStruct3 read(ByteSpan payload);
    friend bool operator==(const DotStruct3&, const DotStruct3&) = default;
    Dot toDot() const;
};

struct DotHover {
    bool isValid = false;
    std::uint8_t nTimeDelta = 0;
    float x = 0;
    float y = 0;

    static DotHover read(ByteSpan payload);
    friend bool operator==(const DotHover&, const DotHover&) = default;
    Dot toDot() const;
};

// The pen's report of a dot-code error. Payloads of 9 to 11 bytes lack the event counter,
// the class type and the error count.
struct DotError {
    bool isValid = false;
    std::uint8_t eventcount = 0;
    std::uint8_t time = 0;
    std::uint16_t force = 0;
    std::uint8_t brightness = 0;
    std::uint8_t exposuretime = 0;
    std::uint8_t processtime = 0;
    std::uint16_t labelcount = 0;
    std::uint8_t code = 0;
    std::uint8_t classtype = 0xFF;
    std::uint8_t errorCount = 0;

    static DotError read(ByteSpan payload);
    friend bool operator==(const DotError&, const DotError&) = default;
};

// Why the pen switches off; an unknown byte is traced and reads as None.
PenPowerOffReason powerOffReasonFromByte(std::uint8_t byte);

// A dot with a position and time delta only, as the compact and hover forms give.
Dot makePositionOnlyDot(std::uint8_t nTimeDelta, float x, float y, std::string_view macAddress);

} // namespace quorvel::pen
