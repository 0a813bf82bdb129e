/*
 * Defines the value enums of the pen protocol, with checked conversions from raw integers that
 * give an empty optional for any value outside the listed enumerators. rawValue goes the other
 * way. ledColorBytes maps an LED colour to the bytes sent to the pen, and penTipFromByte is the
 * one unchecked conversion, always yielding a case.
 */
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace quorvel::pen {

// The one-byte value types that pen records and requests share. Converting an unknown raw value
// gives no case; each reader names the case it substitutes.

enum class ErrorCode : std::uint8_t { Success = 0, Fail = 1, NoPermission = 2 };
enum class DotType : std::uint8_t { Down = 0, Up = 1, Move = 2 };
enum class PenTipType : std::uint8_t { Normal = 0, Eraser = 1 };
enum class PenPowerOffReason : std::uint8_t {
    TimeOut = 0, LowBattery = 1, Update = 2, PowerButton = 3, PenCapOff = 4,
    Error = 5, USBIn = 6, PasswordError = 7, None = 8,
};
// Sixteen bits wide and starting at 1: deviceTypeFromRaw rejects 0.
enum class DeviceType : std::uint16_t { Pen = 1, Eraser = 2, Player = 3 };
enum class PressureSensorType : std::uint8_t { FSR = 0, FSC = 1 };
enum class PenSetupType : std::uint8_t {
    TimeStamp = 1, AutoPowerOffTime = 2, PenCapOff = 3, AutoPowerOn = 4, BeepOnOff = 5, HoverOnOff = 6,
    OfflineSave = 7, PenLEDColor = 8, FSRStep = 9, USBMode = 10, DownSampling = 11, LocalName = 12,
    FSCStep = 13, NotDefine = 0xFF,
};
// Ignore is 9, so onOffFromRaw accepts 0, 1 and 9 only.
enum class OnOff : std::uint8_t { Off = 0, On = 1, Ignore = 9 };
// Held in 64 bits, so rawValue of a colour is an int64 and ledColorFromRaw takes an int64,
// rejecting negatives.
enum class LEDColor : std::int64_t { VIOLET = 0, BLUE = 1, GRAY = 2, YELLOW = 3, PINK = 4, MINT = 5, RED = 6, BLACK = 7 };
// The values are sparse, so its conversion lists each one in a switch instead of a range test.
enum class ProfileStatus : std::uint8_t {
    Success = 0x00, Fail = 0x01, Exist = 0x10, None = 0x11, NoKey = 0x21, NoPermission = 0x30,
    BufferSizeDifference = 0x40, NotDefined = 0x99,
};
enum class ProfileType : std::uint8_t {
    Create = 0x01, Delete = 0x02, Info = 0x03, KeyWrite = 0x11, KeyRead = 0x12, KeyDelete = 0x13, NotDefined = 0x99,
};

// Returns the enum's own underlying integer type; for example, rawValue(ProfileStatus::NotDefined)
// is a uint8 of 0x99.
template <typename E>
constexpr auto rawValue(E value) { return static_cast<std::underlying_type_t<E>>(value); }

constexpr std::optional<ErrorCode> errorCodeFromRaw(std::uint8_t raw)
{
    return raw <= 2 ? std::optional(static_cast<ErrorCode>(raw)) : std::nullopt;
}
constexpr std::optional<DotType> dotTypeFromRaw(std::uint8_t raw)
{
    // PenUpDown::read turns the empty result for a raw above 2 into Down.
    return raw <= 2 ? std::optional(static_cast<DotType>(raw)) : std::nullopt;
}
constexpr std::optional<PenTipType> penTipTypeFromRaw(std::uint8_t raw)
{
    // Unlike penTipFromByte, a raw 2 here gives no case rather than Normal.
    return raw <= 1 ? std::optional(static_cast<PenTipType>(raw)) : std::nullopt;
}
constexpr std::optional<PenPowerOffReason> penPowerOffReasonFromRaw(std::uint8_t raw)
{
    return raw <= 8 ? std::optional(static_cast<PenPowerOffReason>(raw)) : std::nullopt;
}
constexpr std::optional<DeviceType> deviceTypeFromRaw(std::uint16_t raw)
{
    return raw >= 1 && raw <= 3 ? std::optional(static_cast<DeviceType>(raw)) : std::nullopt;
}
constexpr std::optional<PressureSensorType> pressureSensorTypeFromRaw(std::uint8_t raw)
{
    return raw <= 1 ? std::optional(static_cast<PressureSensorType>(raw)) : std::nullopt;
}
constexpr std::optional<PenSetupType> penSetupTypeFromRaw(std::uint8_t raw)
{
    // Accepts 1 to 13 and 0xFF; 0 and 14 to 254 give no case.
    return (raw >= 1 && raw <= 13) || raw == 0xFF ? std::optional(static_cast<PenSetupType>(raw)) : std::nullopt;
}
constexpr std::optional<OnOff> onOffFromRaw(std::uint8_t raw)
{
    return raw <= 1 || raw == 9 ? std::optional(static_cast<OnOff>(raw)) : std::nullopt;
}
constexpr std::optional<LEDColor> ledColorFromRaw(std::int64_t raw)
{
    return raw >= 0 && raw <= 7 ? std::optional(static_cast<LEDColor>(raw)) : std::nullopt;
}
constexpr std::optional<ProfileStatus> profileStatusFromRaw(std::uint8_t raw)
{
    switch (raw) {
    case 0x00: case 0x01: case 0x10: case 0x11: case 0x21: case 0x30: case 0x40: case 0x99:
        return static_cast<ProfileStatus>(raw);
    default:
        return std::nullopt;
    }
}
constexpr std::optional<ProfileType> profileTypeFromRaw(std::uint8_t raw)
{
    switch (raw) {
    case 0x01: case 0x02: case 0x03: case 0x11: case 0x12: case 0x13: case 0x99:
        return static_cast<ProfileType>(raw);
    default:
        return std::nullopt;
    }
}

// The LED colour as the pen takes it: blue, green, red, then 0xFF.
constexpr std::array<std::uint8_t, 4> ledColorBytes(LEDColor color)
{
    switch (color) {
    case LEDColor::VIOLET: return {0xCD, 0x3F, 0x9C, 0xFF};
    case LEDColor::BLUE: return {0xF0, 0x6B, 0x3C, 0xFF};
    case LEDColor::GRAY: return {0xBD, 0xBD, 0xBD, 0xFF};
    case LEDColor::YELLOW: return {0x26, 0xCB, 0xFB, 0xFF};
    case LEDColor::PINK: return {0x84, 0x20, 0xFF, 0xFF};
    case LEDColor::MINT: return {0xC8, 0xE0, 0x27, 0xFF};
    case LEDColor::RED: return {0x10, 0x36, 0xF9, 0xFF};
    case LEDColor::BLACK: return {0x00, 0x00, 0x00, 0xFF};
    }
    // Reached only by a value outside the eight enumerators, as a cast of an unchecked integer can
    // give; it returns the same bytes as BLACK.
    return {0x00, 0x00, 0x00, 0xFF};
}

// A pen-tip byte of 1 is the eraser; anything else writes.
constexpr PenTipType penTipFromByte(std::uint8_t byte) { return byte == 1 ? PenTipType::Eraser : PenTipType::Normal; }

} // namespace quorvel::pen
