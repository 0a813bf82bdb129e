#pragma once

#include "pen/wire/Bytes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::pen::dongle {

enum class HID_PenConnectingStateEnum : std::uint8_t { NotConencted = 0, Scanning = 1, TryingConnect = 2, Connected = 3 };
enum class HID_Pen_DisconnectResposneEnum : std::uint8_t { successfullyDisconnect = 0, notConrtollable = 1, connectedPenNotFound = 2 };
enum class HID_Pen_DisconnectedReasonEnum : std::uint8_t { RequestDisconnecting = 0, ConnectingTimeout = 1, ConnectingSettingFailed = 2 };

// From a raw byte: no case for an unknown value.
std::optional<HID_PenConnectingStateEnum> penConnectingStateFromRaw(std::uint8_t raw);
std::optional<HID_Pen_DisconnectResposneEnum> penDisconnectResponseFromRaw(std::uint8_t raw);
std::optional<HID_Pen_DisconnectedReasonEnum> penDisconnectedReasonFromRaw(std::uint8_t raw);

std::string_view caseName(HID_PenConnectingStateEnum state);
std::string_view caseName(HID_Pen_DisconnectResposneEnum response);
std::string_view caseName(HID_Pen_DisconnectedReasonEnum reason);

// Reply records: built from a reply's payload alone; too short a payload gives the defaults with
// isValid false (and the "Data Size Error: " trace).

struct HID_DongleInfo {
    bool isValid = false;
    std::vector<std::uint32_t> dongleID = {0, 0, 0, 0};
    // Byte 9 counts in both numbers; only traces and the stored dongle information read them.
    std::uint16_t dongleDeviceType = 0;
    std::uint32_t dongleFirmwareVersion = 0;

    static constexpr std::size_t minimumSize = 14;
    static HID_DongleInfo parse(ByteSpan payload);
    friend bool operator==(const HID_DongleInfo&, const HID_DongleInfo&) = default;
};

struct HID_PenConnectingState {
    bool isValid = false;
    HID_PenConnectingStateEnum hid_PenState = HID_PenConnectingStateEnum::NotConencted;

    static HID_PenConnectingState parse(ByteSpan payload);
};

struct HID_Pen_DisconnectResponse {
    bool isValid = false;
    HID_Pen_DisconnectResposneEnum hid_penDisconnectResponse = HID_Pen_DisconnectResposneEnum::connectedPenNotFound;

    static HID_Pen_DisconnectResponse parse(ByteSpan payload);
};

struct HID_PEN_DisonnectedReason {
    bool isValid = false;
    std::uint8_t eventCounter = 0; // never taken from the payload
    HID_Pen_DisconnectedReasonEnum disconnectedReason = HID_Pen_DisconnectedReasonEnum::RequestDisconnecting;

    static HID_PEN_DisonnectedReason parse(ByteSpan payload);
};

// Trace text of a record, field by field.
std::string describe(const HID_DongleInfo& info);
std::string describe(const HID_PenConnectingState& state);

} // namespace quorvel::pen::dongle
