#pragma once

#include "pen/wire/Bytes.h"
#include "pen/wire/Dot.h"
#include "pen/dongle/HIDRecords.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::pen::dongle {

// What the command parser reaches on its dongle controller.
class HIDCommandTarget {
public:
    virtual ~HIDCommandTarget() = default;
    // Frames one dongle packet and writes it to the line.
    virtual void sendHIDPacket(ByteSpan packet) = 0;
    virtual void SetHIDValidState(const HID_DongleInfo& info) = 0;
    virtual void setPenConnectingState(HID_PenConnectingStateEnum state) = 0;
    virtual void setConnectedPenMacAddress(const std::string& macAddress) = 0;
    virtual void penDisconnected(HID_Pen_DisconnectedReasonEnum reason) = 0;
    // A stretch of the pen's own framed byte stream, relayed by the dongle.
    virtual void relayPenBytes(ByteSpan bytes) = 0;
};

// The largest pen packet that fits the dongle's 16-bit length together with its two frame bytes.
inline constexpr std::size_t kMaxPenPacketToHID = 0xFFFF - 2;

// Payload of the connect request: four version bytes (last piece first, a missing piece 0),
// then 0x02 0x00 0x00 0x00.
Bytes makeHIDConnectInfo(std::string_view appVersion);
// 0x2D, length n + 2, 0xC0, the pen packet unchanged, 0xC1; none when the packet is too long.
std::optional<Bytes> makePenPacketToHID(ByteSpan penPacket);

// Four-corner calibration values, in the order the dongle takes them.
struct HIDCalibrationInfo {
    std::array<std::uint32_t, 11> values{};
};

// The reset form (all zero) when `reset` is set; otherwise from the first four dots, none with fewer.
std::optional<HIDCalibrationInfo> calculateCalibration(std::span<const Dot> dots, bool reset);
// 0x28, 0x2C 0x00, then the eleven values: 47 bytes.
Bytes makeCalibrationInfo(const HIDCalibrationInfo& info);

// Builds the dongle requests and dispatches each received dongle packet to the controller.
class HIDCommandParser {
public:
    HIDCommandParser(HIDCommandTarget& hidController, std::string appVersion);

    void requestHIDConnect();
    void requestHID_PenConnectingState();
    void requestHIDPenDisconnect();
    void requestStartForceSerialTransfer();
    void requestStopForceSerialTransfer();
    // Sends the calibration values; fewer than four dots without the reset flag send nothing.
    void requestSendCalibrationInfo(std::span<const Dot> dots, bool reset);

    // One un-framed dongle packet.
    void parseHIDPacket(ByteSpan packet);

private:
    void requestHIDCommand(std::uint8_t command, std::string_view traceText);
    void parseReply(std::uint8_t command, ByteSpan packet);
    static std::optional<ByteSpan> eventPayload(std::uint8_t command, ByteSpan packet);

    HIDCommandTarget& hidController_;
    std::string appVersion_;
};

} // namespace quorvel::pen::dongle
