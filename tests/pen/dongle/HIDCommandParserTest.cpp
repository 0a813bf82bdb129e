/*
 * Checks the dongle command parser in both directions. A table of received packets is fed to a
 * fresh parser, and its calls into a recording target are flattened into one string and compared.
 * Received packets must never make the parser send anything. Direct tests cover the request
 * builders: commands without payload, the connect request, pen packets wrapped for the dongle, and
 * calibration. Those build corner dots on one page and compare the computed values and their
 * little-endian encoding byte for byte.
 */
#include "pen/dongle/HIDCommandParser.h"

#include "fakes/TraceCapture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>

namespace quorvel::pen::dongle {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// Writes every call of the parser into one line, so a table can name what a packet must cause.
class RecordingTarget final : public HIDCommandTarget {
public:
    // Each packet the parser writes, kept whole. The table cases expect this to stay empty.
    std::vector<Bytes> sent;
    // Each call appends a phrase ending in ';', so an expected string lists the calls in order,
    // and an empty string means no call at all.
    std::string calls;

    void sendHIDPacket(ByteSpan packet) override { sent.emplace_back(packet.begin(), packet.end()); }
    void SetHIDValidState(const HID_DongleInfo& info) override { calls += describe(info) + ";"; }
    void setPenConnectingState(HID_PenConnectingStateEnum state) override
    {
        calls += "state " + std::string(caseName(state)) + ";";
    }
    void setConnectedPenMacAddress(const std::string& mac) override { calls += "mac " + mac + ";"; }
    void penDisconnected(HID_Pen_DisconnectedReasonEnum reason) override
    {
        calls += "lost " + std::string(caseName(reason)) + ";";
    }
    void relayPenBytes(ByteSpan bytes) override
    {
        std::ostringstream out;
        out << "relay";
        // Bytes are printed in hex without leading zeros, so 0x04 appears as "4" in the expected
        // strings.
        for (auto b : bytes)
            out << ' ' << std::hex << static_cast<int>(b);
        calls += out.str() + ";";
    }
};

// One received packet, with the calls it must cause and one trace line that must appear. name also
// becomes the generated test name.
struct ReceivedCase {
    const char* name;
    Bytes packet;
    std::string calls;  // what the controller is told
    std::string traced; // a line that must be traced ("" for none in particular)
};

class ReceivedPacket : public ::testing::TestWithParam<ReceivedCase> {};

TEST_P(ReceivedPacket, ReachesTheControllerAsTheCommandSays)
{
    const ReceivedCase& c = GetParam();
    fakes::TraceCapture traces;
    RecordingTarget target;
    // A new parser and target for each case, so every packet is parsed from the same starting
    // point.
    HIDCommandParser parser(target, "1.0.0");
    parser.parseHIDPacket(c.packet);
    EXPECT_EQ(target.calls, c.calls);
    // An empty traced field skips the trace check.
    if (!c.traced.empty()) {
        EXPECT_TRUE(traces.contains(c.traced)) << c.traced;
    }
    EXPECT_TRUE(target.sent.empty());
}

// A dongle info reply whose length field 0x0E 0x00 declares fourteen payload bytes, and which
// carries exactly fourteen.
const Bytes dongleInfo14 = {0x81, 0x00, 0x0E, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 0x34, 0x12, 0x56, 0x78, 0x9A, 0x00};

// Replies in the table are a command byte, a result byte, a two-byte little-endian payload length
// and then the payload. The bypassed-pen command 0x2E has no result byte. Out-of-range state and
// reason bytes still reach the target, as NotConencted and RequestDisconnecting respectively. An
// out-of-range disconnect response is only traced. A complete echoed request is dropped silently,
// but one shorter than its declared length is traced as a length error.
INSTANTIATE_TEST_SUITE_P(
    DongleCommands, ReceivedPacket,
    ::testing::Values(
        ReceivedCase{"StateConnected", {0x83, 0x00, 0x01, 0x00, 0x03}, "state Connected;", "연결 상태"},
        ReceivedCase{"StateOutOfRangeIsNotConnected", {0x83, 0x00, 0x01, 0x00, 0x07}, "state NotConencted;", ""},
        ReceivedCase{"BytesBehindThePayloadAreIgnored", {0x83, 0x00, 0x01, 0x00, 0x02, 0xFF}, "state TryingConnect;", ""},
        ReceivedCase{"StateWithFailedResult", {0x83, 0x01, 0x01, 0x00, 0x03}, "",
                     "Error ! RES_HID_PEN_CONNECTING_STATE Failed"},
        ReceivedCase{"StateWithEmptyPayload", {0x83, 0x00, 0x00, 0x00}, "", "HID_PenConnectingState is invalid"},
        ReceivedCase{"StateLongerThanThePacket", {0x83, 0x00, 0x02, 0x00, 0x03}, "", "Error packet length"},
        ReceivedCase{"ReplyShorterThanItsHeader", {0x83, 0x00}, "", "Error packet length"},
        ReceivedCase{"MacOfSixBytes", {0xB3, 0x55, 0x06, 0x00, 0x9C, 0x7B, 0xD2, 0x01, 0x02, 0x03}, "mac 9c7bd2010203;",
                     "[HID Response] Connected Pen MacAddress: "},
        ReceivedCase{"MacOfSevenBytesKeepsAll", {0xB3, 0x00, 0x07, 0x00, 0x9C, 0x7B, 0xD2, 0x01, 0x02, 0x03, 0x04},
                     "mac 9c7bd201020304;", ""},
        ReceivedCase{"MacOfFiveBytes", {0xB3, 0x00, 0x05, 0x00, 1, 2, 3, 4, 5}, "",
                     "RES_HID_PEN_CONNECTED_MACADDRESS is invalid"},
        ReceivedCase{"DisconnectedReasonOutOfRange", {0xB4, 0x00, 0x01, 0x00, 0x05}, "lost RequestDisconnecting;", ""},
        ReceivedCase{"DisconnectedReasonTimeout", {0xB4, 0x00, 0x01, 0x00, 0x01}, "lost ConnectingTimeout;", ""},
        ReceivedCase{"DisconnectedReasonEmpty", {0xB4, 0x00, 0x00, 0x00}, "", "RES_HID_PEN_DISCONNECTED_REASON is invalid"},
        ReceivedCase{"DisconnectResponseOutOfRangeIsOnlyTraced", {0xA3, 0x00, 0x01, 0x00, 0x05}, "",
                     "Response:  connectedPenNotFound"},
        ReceivedCase{"DongleInfoOfThirteenBytes",
                     {0x81, 0x00, 0x0D, 0x00, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}, "", "HIDDongleInfo is invalid"},
        ReceivedCase{"DongleInfoOfFourteenBytes", dongleInfo14,
                     "HID_DongleInfo(isValid: true, dongleID: [1, 2, 3, 4, 5, 6, 7, 8], dongleDeviceType: 4660, "
                     "dongleFirmwareVersion: 2591577618);",
                     "[HID Response] HID 정보 : "},
        ReceivedCase{"ConnectFailed", {0x81, 0x02, 0x00, 0x00}, "", "Error ! RES_HID_CONNECT Failed"},
        ReceivedCase{"PenPacketSentIsOnlyTraced", {0xAD, 0x00, 0x00, 0x00}, "",
                     "[HID Response] HID Successfully send Pen Packet !!!"},
        ReceivedCase{"CalibrationFailed", {0xA8, 0x01, 0x00, 0x00}, "",
                     "Error ! RES_HID_SEND_CALIBRATION_INFO_TO_HID_SUCCESS Failed"},
        ReceivedCase{"ForceTransferStarted", {0xA6, 0x00, 0x00, 0x00}, "",
                     "HID Successfully Start Force Seiral Transfer !!!"},
        ReceivedCase{"BypassedPenBytes", {0x2E, 0x03, 0x00, 0xC0, 0x04, 0xC1}, "relay c0 4 c1;",
                     "[HID Response] RES_BYPASSED_PEN_PACKET_DATA:  [192, 4, 193]"},
        ReceivedCase{"BypassedLongerThanThePacket", {0x2E, 0x05, 0x00, 0xC0}, "", "Error packet length"},
        ReceivedCase{"SerialEventPenBytes", {0xBF, 0x00, 0x02, 0x00, 0x7D, 0xE0}, "relay 7d e0;", ""},
        ReceivedCase{"SerialEventShorterThanItsHeader", {0xBF, 0x00, 0x02}, "", "Error packet length"},
        ReceivedCase{"OwnRequestEchoedIsIgnored", {0x03, 0x00, 0x00}, "", ""},
        ReceivedCase{"OwnRequestEchoedTooShort", {0x01, 0x08, 0x00, 0x01}, "", "Error packet length"},
        ReceivedCase{"UnknownCommand", {0x99, 0x00, 0x00, 0x00}, "", "HIDCMD Error"},
        ReceivedCase{"EmptyPacket", {}, "", "HIDCMD Error"}),
    [](const auto& info) { return std::string(info.param.name); });

// Each request without payload is its command byte followed by a two-byte length of zero.
TEST(HIDCommandParser, RequestsWithoutPayloadCarryTheirCommandAndLengthZero)
{
    RecordingTarget target;
    HIDCommandParser parser(target, "1.0.0");
    parser.requestHID_PenConnectingState();
    parser.requestHIDPenDisconnect();
    parser.requestStartForceSerialTransfer();
    parser.requestStopForceSerialTransfer();
    EXPECT_THAT(target.sent, ElementsAre(Bytes{0x03, 0x00, 0x00}, Bytes{0x23, 0x00, 0x00}, Bytes{0x26, 0x00, 0x00},
                                         Bytes{0x27, 0x00, 0x00}));
}

// The version is split on dots, and empty, non-numeric and over-255 parts are dropped. At most
// four of the remaining parts are kept from the front, then written in reverse and padded with
// zeros. For example, "1..2." keeps 1 and 2, which gives 02 01 00 00. The full request is 0x01, a
// length of 8, the four version bytes and then 02 00 00 00.
TEST(HIDCommandParser, ConnectRequestAlwaysCarriesFourVersionBytes)
{
    const std::pair<const char*, Bytes> cases[] = {
        {"2.0.11", {0x0B, 0x00, 0x02, 0x00}},
        {"1.2.3", {0x03, 0x02, 0x01, 0x00}},
        {"1.2.3.4", {0x04, 0x03, 0x02, 0x01}},
        {"1.2.3.4.5", {0x04, 0x03, 0x02, 0x01}},
        {"1..2.", {0x02, 0x01, 0x00, 0x00}},
        {"x.300.5", {0x05, 0x00, 0x00, 0x00}},
        {"", {0x00, 0x00, 0x00, 0x00}},
    };
    for (const auto& [version, versionBytes] : cases) {
        Bytes expected{0x01, 0x08, 0x00};
        expected.insert(expected.end(), versionBytes.begin(), versionBytes.end());
        expected.insert(expected.end(), {0x02, 0x00, 0x00, 0x00});
        EXPECT_EQ(makeHIDConnectInfo(version), expected) << version;
    }
    RecordingTarget target;
    HIDCommandParser(target, "2.0.11").requestHIDConnect();
    EXPECT_THAT(target.sent, ElementsAre(makeHIDConnectInfo("2.0.11")));
}

TEST(HIDCommandParser, PenPacketIsWrappedUnescapedAndKeptWithinTheDongleLength)
{
    const Bytes pen = {0x04, 0x02, 0x00, 0xC0, 0x7D};
    // The length counts the pen bytes plus the 0xC0 and 0xC1 placed around them (5 + 2 = 7). The
    // 0xC0 and 0x7D inside the pen bytes are passed through without escaping.
    EXPECT_THAT(makePenPacketToHID(pen).value(), ElementsAre(0x2D, 0x07, 0x00, 0xC0, 0x04, 0x02, 0x00, 0xC0, 0x7D, 0xC1));

    // At the limit the length field reads 0xFFFF, which is the payload plus the two frame bytes. A
    // single extra byte could not be encoded, so it is refused.
    const auto largest = makePenPacketToHID(Bytes(kMaxPenPacketToHID, 0x11));
    ASSERT_TRUE(largest);
    EXPECT_EQ((*largest)[1], 0xFF);
    EXPECT_EQ((*largest)[2], 0xFF);
    EXPECT_FALSE(makePenPacketToHID(Bytes(kMaxPenPacketToHID + 1, 0x11)));
    EXPECT_FALSE(makePenPacketToHID(Bytes(0xFFFF, 0x11)));
}

// Every corner shares one page (section 3, owner 27, note 610, page 12), so only the coordinates
// differ.
Dot cornerDot(float x, float y)
{
    Dot dot;
    dot.x = x;
    dot.y = y;
    dot.pageInfo.section = 3;
    dot.pageInfo.owner = 27;
    dot.pageInfo.note = 610;
    dot.pageInfo.page = 12;
    return dot;
}

// A reset is command 0x28, a little-endian length of 0x2C (44), and 44 zero bytes, 47 bytes in
// all.
TEST(HIDCommandParser, ResetCalibrationIsTheCommandAndFortyFourZeroBytes)
{
    RecordingTarget target;
    HIDCommandParser(target, "1.0.0").requestSendCalibrationInfo({}, true);
    Bytes expected{0x28, 0x2C, 0x00};
    expected.resize(47, 0x00);
    EXPECT_THAT(target.sent, ElementsAre(expected));
}

TEST(HIDCommandParser, CalibrationSendsTheCornersInTheOrderFirstThirdSecondFourth)
{
    const std::vector<Dot> dots = {cornerDot(1.5f, 2.25f), cornerDot(100.0f, 3.0f), cornerDot(4.0f, 90.5f),
                                   cornerDot(95.75f, 88.0f)};
    const auto info = calculateCalibration(dots, false);
    ASSERT_TRUE(info);
    // The values are (section << 24) ^ owner, note and page, followed by x and y scaled by 100 for
    // the first, third, second and fourth dots. For example, the third dot (4.0, 90.5) gives 400
    // and 9050, and comes right after the first.
    EXPECT_THAT(info->values, ElementsAreArray<std::uint32_t>({(3u << 24) ^ 27u, 610, 12, 150, 225, 400, 9050, 10000,
                                                               300, 9575, 8800}));
    const Bytes bytes = makeCalibrationInfo(*info);
    ASSERT_EQ(bytes.size(), 47u);
    // The value bytes follow the three header bytes, four little-endian bytes each, so the first
    // value 0x0300001B reads 1B 00 00 03.
    EXPECT_THAT(Bytes(bytes.begin(), bytes.begin() + 7), ElementsAre(0x28, 0x2C, 0x00, 0x1B, 0x00, 0x00, 0x03));
    EXPECT_THAT(Bytes(bytes.begin() + 31, bytes.begin() + 35), ElementsAre(0x10, 0x27, 0x00, 0x00)); // d1's x: 10000
}

TEST(HIDCommandParser, CalibrationNeedsFourDotsUnlessReset)
{
    RecordingTarget target;
    const std::vector<Dot> three(3, cornerDot(1, 1));
    // Three dots without the reset flag fall short of the four corners needed, so nothing is sent.
    HIDCommandParser(target, "1.0.0").requestSendCalibrationInfo(three, false);
    EXPECT_TRUE(target.sent.empty());
}

TEST(HIDCommandParser, CalibrationCoordinatesOutsideTheFieldAreClamped)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<Dot> dots = {cornerDot(-1.0f, nan), cornerDot(5e7f, inf), cornerDot(-inf, 0.004f),
                                   cornerDot(42949672.0f, 0.0f)};
    const auto info = calculateCalibration(dots, false);
    ASSERT_TRUE(info);
    constexpr std::uint32_t max = std::numeric_limits<std::uint32_t>::max();
    // NaN and negative values, including minus infinity, become 0. Scaled values past the 32-bit
    // range, including infinity and 5e7 × 100, become the largest uint32. 42949672 also ends at
    // the maximum.
    EXPECT_THAT(info->values, ElementsAreArray<std::uint32_t>({(3u << 24) ^ 27u, 610, 12, 0, 0, 0, 0, max, max,
                                                               max, 0}));
}

} // namespace
} // namespace quorvel::pen::dongle
