/*
 * Turns single reply payloads from the dongle into typed records and renders some of them as trace
 * text. Each parse checks the payload length first and returns the default record, with isValid
 * false, when the payload is too short. Otherwise it sets isValid and reads fields from fixed byte
 * offsets. Status bytes go through the FromRaw helpers, and each parse replaces their empty result
 * with a fixed fallback case, so an unknown byte still yields a valid record.
 */
#include "pen/dongle/HIDRecords.h"

#include "pen/wire/Dot.h"

#include <sstream>

namespace quorvel::pen::dongle {

std::optional<HID_PenConnectingStateEnum> penConnectingStateFromRaw(std::uint8_t raw)
{
    // The enumerators run from 0 to 3 without gaps, so any byte up to 3 casts directly to its case
    // and anything larger has none.
    if (raw > 3)
        return std::nullopt;
    return static_cast<HID_PenConnectingStateEnum>(raw);
}

std::optional<HID_Pen_DisconnectResposneEnum> penDisconnectResponseFromRaw(std::uint8_t raw)
{
    // Same scheme with three cases, 0 to 2.
    if (raw > 2)
        return std::nullopt;
    return static_cast<HID_Pen_DisconnectResposneEnum>(raw);
}

std::optional<HID_Pen_DisconnectedReasonEnum> penDisconnectedReasonFromRaw(std::uint8_t raw)
{
    if (raw > 2)
        return std::nullopt;
    return static_cast<HID_Pen_DisconnectedReasonEnum>(raw);
}

std::string_view caseName(HID_PenConnectingStateEnum state)
{
    switch (state) {
    case HID_PenConnectingStateEnum::NotConencted: return "NotConencted";
    case HID_PenConnectingStateEnum::Scanning: return "Scanning";
    case HID_PenConnectingStateEnum::TryingConnect: return "TryingConnect";
    case HID_PenConnectingStateEnum::Connected: return "Connected";
    }
    // Reached only for a value outside the listed enumerators, which a cast from an unchecked byte
    // can produce.
    return "";
}

std::string_view caseName(HID_Pen_DisconnectResposneEnum response)
{
    switch (response) {
    case HID_Pen_DisconnectResposneEnum::successfullyDisconnect: return "successfullyDisconnect";
    case HID_Pen_DisconnectResposneEnum::notConrtollable: return "notConrtollable";
    case HID_Pen_DisconnectResposneEnum::connectedPenNotFound: return "connectedPenNotFound";
    }
    return "";
}

std::string_view caseName(HID_Pen_DisconnectedReasonEnum reason)
{
    switch (reason) {
    case HID_Pen_DisconnectedReasonEnum::RequestDisconnecting: return "RequestDisconnecting";
    case HID_Pen_DisconnectedReasonEnum::ConnectingTimeout: return "ConnectingTimeout";
    case HID_Pen_DisconnectedReasonEnum::ConnectingSettingFailed: return "ConnectingSettingFailed";
    }
    return "";
}

HID_DongleInfo HID_DongleInfo::parse(ByteSpan payload)
{
    HID_DongleInfo info;
    if (payload.size() < minimumSize) {
        traceDataSizeError("HID_DongleInfo");
        return info;
    }
    info.isValid = true;
    // The eight leading bytes are widened one by one into 32-bit elements and replace the four
    // default zeros, so describe() prints them as numbers rather than characters.
    info.dongleID.assign(payload.begin(), payload.begin() + 8);
    info.dongleDeviceType = readUInt16LE(payload, 8);
    info.dongleFirmwareVersion = readUInt32LE(payload, 9);
    return info;
}

HID_PenConnectingState HID_PenConnectingState::parse(ByteSpan payload)
{
    if (payload.empty()) {
        traceDataSizeError("HID_PenConnectingState");
        return {};
    }
    // An unknown state byte still gives a valid record: byte 7 becomes {isValid true,
    // NotConencted}.
    return {true, penConnectingStateFromRaw(payload[0]).value_or(HID_PenConnectingStateEnum::NotConencted)};
}

HID_Pen_DisconnectResponse HID_Pen_DisconnectResponse::parse(ByteSpan payload)
{
    if (payload.empty()) {
        traceDataSizeError("HID_Pen_DisconnectResponse");
        return {};
    }
    // An unknown byte falls back to connectedPenNotFound, the same case the default record holds.
    return {true, penDisconnectResponseFromRaw(payload[0]).value_or(HID_Pen_DisconnectResposneEnum::connectedPenNotFound)};
}

HID_PEN_DisonnectedReason HID_PEN_DisonnectedReason::parse(ByteSpan payload)
{
    if (payload.empty()) {
        traceDataSizeError("HID_PEN_DisonnectedReason");
        return {};
    }
    HID_PEN_DisonnectedReason reason;
    reason.isValid = true;
    reason.disconnectedReason =
        penDisconnectedReasonFromRaw(payload[0]).value_or(HID_Pen_DisconnectedReasonEnum::RequestDisconnecting);
    return reason;
}

std::string describe(const HID_DongleInfo& info)
{
    std::ostringstream out;
    out << "HID_DongleInfo(isValid: " << (info.isValid ? "true" : "false") << ", dongleID: [";
    for (std::size_t i = 0; i < info.dongleID.size(); ++i)
        out << (i ? ", " : "") << info.dongleID[i];
    out << "], dongleDeviceType: " << info.dongleDeviceType
        << ", dongleFirmwareVersion: " << info.dongleFirmwareVersion << ")";
    return out.str();
}

std::string describe(const HID_PenConnectingState& state)
{
    std::ostringstream out;
    out << "HID_PenConnectingState(isValid: " << (state.isValid ? "true" : "false")
        << ", hid_PenState: " << caseName(state.hid_PenState) << ")";
    return out.str();
}

} // namespace quorvel::pen::dongle
