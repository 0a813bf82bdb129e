/*
 * Builds the USB dongle's request packets and decodes its replies and events, handing results to
 * the HIDCommandTarget. Requests are a command byte, a little-endian 16-bit length and the
 * payload. Replies carry a status byte after the command and their length at offset 2, while
 * events keep an unread byte in that place. Pen bytes travel both ways: makePenPacketToHID frames
 * them for the dongle, and bypassed or serial-event packets relay them back to the target.
 * Malformed packets are traced and dropped.
 */
#include "pen/dongle/HIDCommandParser.h"

#include "pen/dongle/HIDCMD.h"
#include "platform/Trace.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <sstream>
#include <vector>

namespace quorvel::pen::dongle {

using platform::trace;

namespace {

// A version piece as one byte: decimal digits up to 255, anything else 0.
std::uint8_t versionPiece(std::string_view piece)
{
    unsigned value = 0;
    // "12" gives 12; "3a" gives 0 because parsing stops early, and "300" gives 0 for being over
    // 255.
    const auto [end, error] = std::from_chars(piece.data(), piece.data() + piece.size(), value);
    if (error != std::errc{} || end != piece.data() + piece.size() || value > 0xFF)
        return 0;
    return static_cast<std::uint8_t>(value);
}

// Coordinate in hundredths; the dongle's field has no room for a negative, huge or undefined one.
std::uint32_t hundredths(float coordinate)
{
    // 12.345 gives 1234: the fraction is cut, not rounded.
    const float scaled = coordinate * 100.0f;
    if (std::isnan(scaled) || scaled <= 0.0f)
        return 0;
    // 4294967296 is 2 to the 32nd, the first value past the uint32_t range.
    if (scaled >= 4294967296.0f)
        return std::numeric_limits<std::uint32_t>::max();
    return static_cast<std::uint32_t>(scaled);
}

struct ReplyLines {
    std::string_view failure;
    std::string_view success;
};

// A reply with no success line gets an empty one; any other command gets both lines empty.
ReplyLines replyLines(HIDCMD command)
{
    switch (command) {
    case HIDCMD::RES_HID_CONNECT: return {"Error ! RES_HID_CONNECT Failed", {}};
    case HIDCMD::RES_HID_PEN_CONNECTING_STATE: return {"Error ! RES_HID_PEN_CONNECTING_STATE Failed", {}};
    case HIDCMD::RES_HID_PEN_DISCONNECT: return {"Error ! RES_HID_PEN_DISCONNECT Failed", {}};
    case HIDCMD::RES_SEND_PEN_PACKET_TO_PEN_SUCCESS:
        return {"Error ! RES_SEND_PEN_PACKET_TO_PEN_SUCCESS Failed", "[HID Response] HID Successfully send Pen Packet !!!"};
    case HIDCMD::RES_HID_START_FORCE_SERIAL_TRANSFER_SUCCESS:
        return {"Error ! RES_HID_FORCE_TRANSFER_TO_HID_SUCCESS Failed",
                "[HID Response] HID Successfully Start Force Seiral Transfer !!!"};
    case HIDCMD::RES_HID_STOP_FORCE_SERIAL_TRANSFER_SUCCESS:
        return {"Error ! RES_HID_STOP_FORCE_SERIAL_TRANSFER_SUCCESS Failed",
                "[HID Response] HID Successfully Stop Force Seiral Transfer !!!"};
    case HIDCMD::RES_HID_SEND_CALIBRATION_INFO_TO_HID_SUCCESS:
        return {"Error ! RES_HID_SEND_CALIBRATION_INFO_TO_HID_SUCCESS Failed",
                "[HID Response] HID Successfully Send Calibration Info !!!"};
    default: return {};
    }
}

std::string decimalList(ByteSpan bytes)
{
    std::ostringstream out;
    out << '[';
    for (std::size_t i = 0; i < bytes.size(); ++i)
        out << (i ? ", " : "") << static_cast<unsigned>(bytes[i]);
    out << ']';
    return out.str();
}

void traceLengthError(std::uint8_t command)
{
    trace("Error packet length", hidCmdName(static_cast<HIDCMD>(command)));
}

} // namespace

Bytes makeHIDConnectInfo(std::string_view appVersion)
{
    std::vector<std::string_view> pieces;
    // Splits on dots and skips empty pieces: "2..10." gives 2 and 10. The loop runs until start
    // passes the end, so the piece after the last dot is kept.
    for (std::size_t start = 0; start <= appVersion.size();) {
        const std::size_t dot = std::min(appVersion.find('.', start), appVersion.size());
        if (dot > start)
            pieces.push_back(appVersion.substr(start, dot - start));
        start = dot + 1;
    }
    // The length field says 8: always four version bytes. A longer version keeps its leading pieces.
    pieces.resize(std::min<std::size_t>(pieces.size(), 4));
    Bytes packet{static_cast<std::uint8_t>(HIDCMD::REQ_HID_CONNECT), 0x08, 0x00};
    // Pieces are written last first: "2.10.5" gives 5, 10, 2, then zero padding to four bytes, for
    // eleven bytes in all.
    for (auto piece = pieces.rbegin(); piece != pieces.rend(); ++piece)
        packet.push_back(versionPiece(*piece));
    packet.resize(3 + 4, 0x00);
    packet.insert(packet.end(), {0x02, 0x00, 0x00, 0x00});
    return packet;
}

std::optional<Bytes> makePenPacketToHID(ByteSpan penPacket)
{
    // A pen packet too long for the dongle is not framed; nothing is sent.
    if (penPacket.size() > kMaxPenPacketToHID)
        return std::nullopt;
    Bytes packet{static_cast<std::uint8_t>(HIDCMD::REQ_SEND_PEN_PACKET_TO_HID)};
    packet.reserve(penPacket.size() + 5);
    // The length counts the payload plus its 0xC0 and 0xC1 frame bytes: a 10-byte pen packet gives
    // 12, and 15 bytes in all.
    appendLE(packet, static_cast<std::uint16_t>(penPacket.size() + 2));
    packet.push_back(0xC0);
    packet.insert(packet.end(), penPacket.begin(), penPacket.end());
    packet.push_back(0xC1);
    return packet;
}

std::optional<HIDCalibrationInfo> calculateCalibration(std::span<const Dot> dots, bool reset)
{
    // Reset sends the default info whatever the dots hold.
    if (reset) {
        trace("========== Init Calibration Info =========");
        return HIDCalibrationInfo{};
    }
    // Fewer than four dots give nothing to send; dots past the fourth are ignored.
    if (dots.size() < 4)
        return std::nullopt;
    trace("========== Calibrating ==========");
    // The page identity comes from the first dot alone.
    const PageInfo& page = dots[0].pageInfo;
    HIDCalibrationInfo info;
    info.values = {
        static_cast<std::uint32_t>((static_cast<std::uint64_t>(page.section) << 24) ^ static_cast<std::uint64_t>(page.owner)),
        static_cast<std::uint32_t>(page.note),
        static_cast<std::uint32_t>(page.page),
        hundredths(dots[0].x), hundredths(dots[0].y),
        // The dongle takes the third collected corner before the second.
        hundredths(dots[2].x), hundredths(dots[2].y),
        hundredths(dots[1].x), hundredths(dots[1].y),
        hundredths(dots[3].x), hundredths(dots[3].y),
    };
    return info;
}

Bytes makeCalibrationInfo(const HIDCalibrationInfo& info)
{
    // 0x2C is 44 bytes: the eleven 32-bit values from calculateCalibration.
    Bytes packet{static_cast<std::uint8_t>(HIDCMD::REQ_HID_SEND_CALIBRATION_INFO), 0x2C, 0x00};
    packet.reserve(3 + 4 * info.values.size());
    for (const std::uint32_t value : info.values)
        appendLE(packet, value);
    return packet;
}

HIDCommandParser::HIDCommandParser(HIDCommandTarget& hidController, std::string appVersion)
    : hidController_(hidController)
    , appVersion_(std::move(appVersion))
{
}

void HIDCommandParser::requestHIDConnect()
{
    const Bytes packet = makeHIDConnectInfo(appVersion_);
    trace("Request HIDConnect -> 0x01");
    hidController_.sendHIDPacket(packet);
}

void HIDCommandParser::requestHID_PenConnectingState()
{
    requestHIDCommand(0x03, "Request requestHID_PenConnectingState -> 0x03");
}

void HIDCommandParser::requestHIDPenDisconnect()
{
    requestHIDCommand(0x23, "Request HID <-> Pen Disconnect -> 0x23");
}

void HIDCommandParser::requestStartForceSerialTransfer()
{
    requestHIDCommand(0x26, "Request Start Force Serial Transfer -> 0x26");
}

void HIDCommandParser::requestStopForceSerialTransfer()
{
    requestHIDCommand(0x27, "Request Stop Force Serial Transfer -> 0x27");
}

void HIDCommandParser::requestSendCalibrationInfo(std::span<const Dot> dots, bool reset)
{
    const auto info = calculateCalibration(dots, reset);
    if (!info)
        return;
    const Bytes packet = makeCalibrationInfo(*info);
    trace("Request Sending Calibration Info To HID -> 0x28");
    hidController_.sendHIDPacket(packet);
}

void HIDCommandParser::requestHIDCommand(std::uint8_t command, std::string_view traceText)
{
    // Command, then a length of zero: no payload.
    const std::uint8_t packet[] = {command, 0x00, 0x00};
    trace(traceText);
    hidController_.sendHIDPacket(packet);
}

void HIDCommandParser::parseHIDPacket(ByteSpan p)
{
    // An empty packet and an unknown first byte are both traced the same way.
    const auto command = p.empty() ? std::nullopt : hidCmdFromByte(p[0]);
    if (!command) {
        trace("HIDCMD Error");
        return;
    }
    switch (*command) {
    case HIDCMD::REQ_HID_CONNECT:
    case HIDCMD::REQ_HID_PEN_CONNECTING_STATE:
    case HIDCMD::REQ_HID_PEN_DISCONNECT:
    case HIDCMD::REQ_SEND_PEN_PACKET_TO_HID:
    case HIDCMD::REQ_HID_START_FORCE_SERIAL_TRANSFER:
    case HIDCMD::REQ_HID_STOP_FORCE_SERIAL_TRANSFER:
    case HIDCMD::REQ_HID_SEND_CALIBRATION_INFO:
        // Our own requests echoed back carry nothing for us.
        if (p.size() < 3 || p.size() < 3u + readUInt16LE(p, 1))
            traceLengthError(p[0]);
        return;
    case HIDCMD::RES_HID_CONNECT:
    case HIDCMD::RES_HID_PEN_CONNECTING_STATE:
    case HIDCMD::RES_HID_PEN_DISCONNECT:
    case HIDCMD::RES_SEND_PEN_PACKET_TO_PEN_SUCCESS:
    case HIDCMD::RES_HID_START_FORCE_SERIAL_TRANSFER_SUCCESS:
    case HIDCMD::RES_HID_STOP_FORCE_SERIAL_TRANSFER_SUCCESS:
    case HIDCMD::RES_HID_SEND_CALIBRATION_INFO_TO_HID_SUCCESS:
        parseReply(p[0], p);
        return;
    case HIDCMD::RES_HID_PEN_CONNECTED_MACADDRESS:
        if (const auto payload = eventPayload(p[0], p)) {
            // A MAC needs six bytes; a longer payload is turned to hex whole.
            if (payload->size() < 6) {
                traceDataSizeError("HID_PEN_ConnectedMacAddress");
                trace("RES_HID_PEN_CONNECTED_MACADDRESS is invalid");
                return;
            }
            const std::string mac = hexString(*payload);
            trace("[HID Response] Connected Pen MacAddress: ", mac);
            hidController_.setConnectedPenMacAddress(mac);
        }
        return;
    case HIDCMD::RES_HID_PEN_DISCONNECTED_REASON:
        if (const auto payload = eventPayload(p[0], p)) {
            const auto reason = HID_PEN_DisonnectedReason::parse(*payload);
            if (!reason.isValid) {
                trace("RES_HID_PEN_DISCONNECTED_REASON is invalid");
                return;
            }
            trace("[HID Response] HID <-> Pen Disconnected Reason: ", caseName(reason.disconnectedReason));
            hidController_.penDisconnected(reason.disconnectedReason);
        }
        return;
    case HIDCMD::RES_BYPASSED_PEN_PACKET_DATA: {
        const std::size_t length = readUInt16LE(p, 1);
        if (p.size() < 3 || p.size() < 3 + length) {
            traceLengthError(p[0]);
            return;
        }
        // The check above keeps this within the packet; bytes past the stated length are ignored.
        const ByteSpan payload = p.subspan(3, length);
        trace("[HID Response] RES_BYPASSED_PEN_PACKET_DATA: ", decimalList(payload));
        trace("");
        hidController_.relayPenBytes(payload);
        return;
    }
    case HIDCMD::RES_HID_PEN_SERIAL_EVENT_PACKET:
        // Serial events are relayed without the trace bypassed packets get.
        if (const auto payload = eventPayload(p[0], p))
            hidController_.relayPenBytes(*payload);
        return;
    }
}

void HIDCommandParser::parseReply(std::uint8_t command, ByteSpan p)
{
    const ReplyLines lines = replyLines(static_cast<HIDCMD>(command));
    // Command, status and two length bytes must all be there before any is read.
    if (p.size() < 4) {
        traceLengthError(command);
        return;
    }
    // Any nonzero status is a failure; it is only traced, and the target is not told.
    if (p[1] != 0) {
        trace(lines.failure);
        return;
    }
    const std::size_t length = readUInt16LE(p, 2);
    // Bytes past the stated length are ignored.
    if (p.size() < 4 + length) {
        traceLengthError(command);
        return;
    }
    const ByteSpan payload = p.subspan(4, length);
    switch (static_cast<HIDCMD>(command)) {
    case HIDCMD::RES_HID_CONNECT: {
        const auto info = HID_DongleInfo::parse(payload);
        if (!info.isValid) {
            trace("HIDDongleInfo is invalid");
            return;
        }
        trace("[HID Response] HID 정보 : ", describe(info));
        hidController_.SetHIDValidState(info);
        return;
    }
    case HIDCMD::RES_HID_PEN_CONNECTING_STATE: {
        const auto state = HID_PenConnectingState::parse(payload);
        if (!state.isValid) {
            trace("HID_PenConnectingState is invalid");
            return;
        }
        trace("[HID Response] HID <-> Pen 연결 상태 : ", describe(state));
        hidController_.setPenConnectingState(state.hid_PenState);
        return;
    }
    case HIDCMD::RES_HID_PEN_DISCONNECT: {
        const auto response = HID_Pen_DisconnectResponse::parse(payload);
        if (!response.isValid) {
            trace("RES_HID_PEN_DISCONNECT is invalid");
            return;
        }
        // A disconnect response is only traced; the target learns of the disconnect from the
        // disconnected-reason event.
        trace("[HID Response] HID <-> Pen 연결해제 Response: ", caseName(response.hid_penDisconnectResponse));
        return;
    }
    default:
        // Replies with nothing to decode only trace their success line.
        trace(lines.success);
        return;
    }
}

std::optional<ByteSpan> HIDCommandParser::eventPayload(std::uint8_t command, ByteSpan p)
{
    // Event form: command, one byte nobody reads, length, payload.
    if (p.size() < 4 || p.size() < 4u + readUInt16LE(p, 2)) {
        traceLengthError(command);
        return std::nullopt;
    }
    return p.subspan(4, readUInt16LE(p, 2));
}

} // namespace quorvel::pen::dongle
