/*
 * Names the one-byte commands exchanged with the USB pen dongle. Most replies are their request's
 * code with the top bit set: 0x01 is answered by 0x81, 0x23 by 0xA3 and 0x28 by 0xA8.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvel::pen::dongle {

// One-byte commands of the USB pen dongle, in both directions.
enum class HIDCMD : std::uint8_t {
    REQ_HID_CONNECT = 0x01,
    REQ_HID_PEN_CONNECTING_STATE = 0x03,
    REQ_HID_PEN_DISCONNECT = 0x23,
    REQ_SEND_PEN_PACKET_TO_HID = 0x2D,
    REQ_HID_START_FORCE_SERIAL_TRANSFER = 0x26,
    REQ_HID_STOP_FORCE_SERIAL_TRANSFER = 0x27,
    REQ_HID_SEND_CALIBRATION_INFO = 0x28,
    RES_HID_CONNECT = 0x81,
    RES_HID_PEN_CONNECTING_STATE = 0x83,
    RES_HID_PEN_DISCONNECT = 0xA3,
    RES_SEND_PEN_PACKET_TO_PEN_SUCCESS = 0xAD,
    RES_BYPASSED_PEN_PACKET_DATA = 0x2E,
    RES_HID_PEN_SERIAL_EVENT_PACKET = 0xBF,
    RES_HID_PEN_CONNECTED_MACADDRESS = 0xB3,
    RES_HID_PEN_DISCONNECTED_REASON = 0xB4,
    RES_HID_START_FORCE_SERIAL_TRANSFER_SUCCESS = 0xA6,
    RES_HID_STOP_FORCE_SERIAL_TRANSFER_SUCCESS = 0xA7,
    RES_HID_SEND_CALIBRATION_INFO_TO_HID_SUCCESS = 0xA8,
};

// An empty optional stands for a byte that names no command.
std::optional<HIDCMD> hidCmdFromByte(std::uint8_t byte);
// The case name, as request traces print it.
std::string_view hidCmdName(HIDCMD command);

} // namespace quorvel::pen::dongle
