/*
 * Tests the pen's framing: the encoder wraps a packet in start and end bytes and escapes the three
 * frame bytes, and the deframer keeps state across notifications to rebuild packets. Cases cover
 * escapes, splits at every position, stray bytes, restarts, the packet size cap and the full set
 * of command codes.
 */
#include "fakes/TraceCapture.h"
#include "pen/wire/Cmd.h"
#include "pen/wire/PenFrame.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

using namespace quorvel::pen;

namespace {

// Runs one notification through the shared state and copies out each packet, since the span handed
// to the callback is not kept.
std::vector<Bytes> deframe(PenDeframer& state, const Bytes& notification)
{
    std::vector<Bytes> packets;
    deframePenPacketBytes(state, notification, [&](ByteSpan packet) { packets.emplace_back(packet.begin(), packet.end()); });
    return packets;
}

// One fresh deframer state across all the notifications, so a frame may span several of them.
std::vector<Bytes> deframeAll(const std::vector<Bytes>& notifications)
{
    PenDeframer state;
    std::vector<Bytes> packets;
    for (const Bytes& notification : notifications)
        for (Bytes& packet : deframe(state, notification))
            packets.push_back(std::move(packet));
    return packets;
}

} // namespace

TEST(PenFrame, EncoderEscapesOnlyTheThreeFrameBytes)
{
    EXPECT_EQ(encodePenFrame(Bytes{0x04, 0x00, 0x00}), (Bytes{0xC0, 0x04, 0x00, 0x00, 0xC1}));
    // An escaped byte becomes 0x7D followed by the byte xor 0x20 (C0 to E0, C1 to E1, 7D to 5D);
    // 0x7E and 0xE0 pass unchanged.
    EXPECT_EQ(encodePenFrame(Bytes{0x01, 0xC0, 0x02, 0xC1, 0x7D, 0x7E, 0xE0}),
              (Bytes{0xC0, 0x01, 0x7D, 0xE0, 0x02, 0x7D, 0xE1, 0x7D, 0x5D, 0x7E, 0xE0, 0xC1}));
    EXPECT_EQ(encodePenFrame(Bytes{}), (Bytes{0xC0, 0xC1}));
}

TEST(PenFrame, DeframerHandlesTheProtocolCases)
{
    struct Case {
        const char* name;
        std::vector<Bytes> notifications;
        std::vector<Bytes> packets;
    };
    // A start byte mid-frame drops what was gathered; a 0x7D right before a start or end does not
    // escape it; a pending escape survives the end of a notification.
    const std::vector<Case> cases = {
        {"escaped frame start", {{0xC0, 0x04, 0x00, 0x7D, 0xE0, 0xC1}}, {{0x04, 0x00, 0xC0}}},
        {"split after the header", {{0xC0, 0x81, 0x00}, {0x01, 0x00, 0x07, 0xC1}}, {{0x81, 0x00, 0x01, 0x00, 0x07}}},
        {"two frames in one notification", {{0xC0, 0x01, 0xC1, 0xC0, 0x02, 0xC1}}, {{0x01}, {0x02}}},
        {"new start restarts the packet", {{0xC0, 0x01, 0x02, 0xC0, 0x03, 0xC1}}, {{0x03}}},
        // Bytes after a frame end belong to no frame: the previous packet is not handed over again.
        {"bytes after a frame end are ignored", {{0xC0, 0x04, 0xC1, 0x55, 0xC1}}, {{0x04}}},
        {"bytes before the first start are ignored", {{0x11, 0x22, 0xC0, 0x05, 0xC1}}, {{0x05}}},
        {"escape before the end does not escape it", {{0xC0, 0x06, 0x7D, 0xC1, 0xC0, 0x07, 0xC1}}, {{0x06}, {0x07}}},
        {"escape before a start restarts", {{0xC0, 0x06, 0x7D, 0xC0, 0x07, 0xC1}}, {{0x07}}},
        {"escape carried across notifications", {{0xC0, 0x08, 0x7D}, {0xE1, 0xC1}}, {{0x08, 0xC1}}},
        {"empty frame hands an empty packet", {{0xC0, 0xC1}}, {{}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(deframeAll(c.notifications), c.packets) << c.name;
}

TEST(PenFrame, DeframerJoinsAFrameSplitAtEveryPosition)
{
    // The packet holds all three frame bytes, some more than once, so every kind of escape gets
    // split.
    const Bytes packet{0x6C, 0x10, 0x00, 0x05, 0xC0, 0x01, 0xC1, 0x7D, 0x02, 0x00, 0x03,
                       0x10, 0x7D, 0x7D, 0x5A, 0x5A, 0xC1, 0xC0, 0x00};
    const Bytes frame = encodePenFrame(packet);
    // Cut runs from 0 to the full size, so one half may be empty and the escape pair may be split.
    for (std::size_t cut = 0; cut <= frame.size(); ++cut) {
        const Bytes first(frame.begin(), frame.begin() + cut);
        const Bytes second(frame.begin() + cut, frame.end());
        const auto packets = deframeAll({first, second});
        ASSERT_EQ(packets.size(), 1u) << "cut at " << cut;
        EXPECT_EQ(packets[0], packet) << "cut at " << cut;
    }
}

TEST(PenFrame, EveryPacketSurvivesEncodingAndDeframing)
{
    Bytes packet;
    for (int byte = 0; byte < 256; ++byte)
        packet.push_back(static_cast<std::uint8_t>(byte));
    EXPECT_EQ(deframeAll({encodePenFrame(packet)}), std::vector<Bytes>{packet});
}

TEST(PenFrame, DeframerDropsAPacketPastTheCapUntilTheNextStart)
{
    const quorvel::fakes::TraceCapture trace;
    PenDeframer state;
    // A packet exactly at the cap is handed over; one byte more must not be.
    Bytes largest(kMaxPenPacketSize, 0x11);
    Bytes tooLarge(kMaxPenPacketSize + 1, 0x22);
    std::vector<Bytes> packets;
    auto collect = [&](ByteSpan packet) { packets.emplace_back(packet.begin(), packet.end()); };

    deframePenPacketBytes(state, encodePenFrame(largest), collect);
    ASSERT_EQ(packets.size(), 1u);
    EXPECT_EQ(packets[0].size(), kMaxPenPacketSize);

    // Fed in small pieces, as notifications come: the overflow is met in the middle of a piece.
    const Bytes frame = encodePenFrame(tooLarge);
    // Pieces of 1000 bytes, the last one shorter; the state must hold nothing once the oversized
    // frame is dropped.
    for (std::size_t at = 0; at < frame.size(); at += 1000)
        deframePenPacketBytes(state, ByteSpan(frame).subspan(at, std::min<std::size_t>(1000, frame.size() - at)), collect);
    EXPECT_EQ(packets.size(), 1u);
    EXPECT_TRUE(state.packetData.empty());

    // The next start byte brings the deframer back, and the dropped packet has left a trace line.
    deframePenPacketBytes(state, Bytes{0xC0, 0x09, 0xC1}, collect);
    ASSERT_EQ(packets.size(), 2u);
    EXPECT_EQ(packets[1], Bytes{0x09});
    EXPECT_FALSE(trace.lines().empty());
}

TEST(Cmd, AllByteValuesGiveExactlyTheFortyTwoCodes)
{
    std::set<CMD> seen;
    // Every byte value 0 to 255 is tried; each one with a code maps back to itself, uses the
    // response form and a 4-byte payload offset exactly when it is 0x81 or higher, and has a name.
    for (int byte = 0; byte < 256; ++byte) {
        const auto cmd = cmdFromByte(static_cast<std::uint8_t>(byte));
        if (!cmd)
            continue;
        EXPECT_EQ(rawValue(*cmd), byte);
        EXPECT_EQ(usesResponseForm(*cmd), byte >= 0x81) << byte;
        EXPECT_EQ(payloadOffset(*cmd), byte >= 0x81 ? 4u : 3u);
        EXPECT_NE(cmdName(*cmd), "UNKNOWN");
        seen.insert(*cmd);
    }
    EXPECT_EQ(seen.size(), 42u);
    EXPECT_EQ(seen, std::set<CMD>(allCMDs.begin(), allCMDs.end()));
    EXPECT_FALSE(cmdFromByte(0x00));
    EXPECT_FALSE(cmdFromByte(0xC2));
    EXPECT_FALSE(cmdFromByte(0x6E));
    EXPECT_TRUE(usesResponseForm(CMD::RES2_OFFLINE_DATA));
    EXPECT_FALSE(usesResponseForm(CMD::REQ2_FW_FILE));
}
