#pragma once

#include "pen/wire/Bytes.h"
#include "pen/wire/Cmd.h"

#include <cstdint>

// Packets a pen sends, for scripting the fake pen.
namespace quorvel::fakes::packets {

// Request form: command, 16-bit length, payload.
pen::Bytes event(pen::CMD cmd, const pen::Bytes& payload);
// Response form: command, error code, 16-bit length, payload.
pen::Bytes answer(pen::CMD cmd, std::uint8_t errorCode, const pen::Bytes& payload);

pen::Bytes penDown(std::int64_t time, std::uint8_t tip = 0, std::uint32_t argb = 0xFF000000);
pen::Bytes penUp(std::int64_t time = 0);
pen::Bytes pageAddress(std::uint8_t section, std::uint32_t owner, std::uint32_t note, std::uint32_t page);
// A 13-byte dot event at whole coordinates.
pen::Bytes dot(std::uint8_t timeDelta, std::uint16_t force, std::uint16_t x, std::uint16_t y);

struct Settings {
    bool locked = false;
    std::uint8_t retryCount = 0;
    std::uint16_t maxPressure = 1023;
    std::uint8_t battery = 80;
};
pen::Bytes settingsAnswer(const Settings& settings);

} // namespace quorvel::fakes::packets
