#pragma once

#include "pen/wire/Bytes.h"

#include <cstddef>
#include <cstdint>

namespace quorvel::pen {

inline constexpr std::uint8_t kFrameStart = 0xC0;
inline constexpr std::uint8_t kFrameEnd = 0xC1;
inline constexpr std::uint8_t kFrameEscape = 0x7D;
// The largest packet either side sends: a response-form header and a 16-bit payload length.
inline constexpr std::size_t kMaxPenPacketSize = 4 + 0xFFFF;

// Frames one packet: 0xC0, the packet with 0xC0, 0xC1 and 0x7D escaped as 0x7D (byte ^ 0x20), 0xC1.
Bytes encodePenFrame(ByteSpan packet);
// The same, appended to `out`, so a caller with a reused buffer does not allocate.
void appendPenFrame(ByteSpan packet, Bytes& out);

// Un-framing state of one pen link; its parser owns it.
struct PenDeframer {
    Bytes packetData;
    bool IsEscape = false;
    // Inside a frame: set at a frame start, cleared at a frame end and when a packet grows past
    // the largest a pen sends. Bytes outside a frame are ignored.
    bool inFrame = false;
};

void traceOversizedPenPacket();

// Feeds one notification's bytes. `onPacket(ByteSpan)` is called once per complete frame, in order
// and synchronously; the span is valid only during the call.
template <typename Handler>
void deframePenPacketBytes(PenDeframer& state, ByteSpan bytes, Handler&& onPacket)
{
    const std::uint8_t* next = bytes.data();
    const std::uint8_t* const end = next + bytes.size();
    while (next != end) {
        const std::uint8_t byte = *next;
        if (byte == kFrameStart) {
            state.packetData.clear();
            state.IsEscape = false;
            state.inFrame = true;
            ++next;
        } else if (byte == kFrameEnd) {
            state.IsEscape = false;
            if (state.inFrame) {
                state.inFrame = false;
                onPacket(ByteSpan(state.packetData));
                state.packetData.clear();
            }
            ++next;
        } else if (!state.inFrame) {
            ++next;
        } else if (byte == kFrameEscape) {
            state.IsEscape = true;
            ++next;
        } else {
            // Copy the run of plain bytes at once; the escaped byte (if any) leads it.
            const std::uint8_t* runEnd = next + 1;
            while (runEnd != end && *runEnd != kFrameStart && *runEnd != kFrameEnd && *runEnd != kFrameEscape)
                ++runEnd;
            const std::size_t runLength = static_cast<std::size_t>(runEnd - next);
            if (state.packetData.size() + runLength > kMaxPenPacketSize) {
                traceOversizedPenPacket();
                state.packetData.clear();
                state.IsEscape = false;
                state.inFrame = false;
                next = runEnd;
                continue;
            }
            state.packetData.insert(state.packetData.end(), next, runEnd);
            if (state.IsEscape) {
                const std::size_t first = state.packetData.size() - runLength;
                state.packetData[first] ^= 0x20;
                state.IsEscape = false;
            }
            next = runEnd;
        }
    }
}

} // namespace quorvel::pen
