/*
 * Frames outgoing pen packets between start and end bytes with byte stuffing, and traces packets
 * the deframer drops for size.
 */
#include "pen/wire/PenFrame.h"

#include "platform/Trace.h"

namespace quorvel::pen {

void appendPenFrame(ByteSpan packet, Bytes& out)
{
    out.push_back(kFrameStart);
    for (const std::uint8_t byte : packet) {
        if (byte == kFrameStart || byte == kFrameEnd || byte == kFrameEscape) {
            out.push_back(kFrameEscape);
            out.push_back(byte ^ 0x20);
        } else {
            out.push_back(byte);
        }
    }
    out.push_back(kFrameEnd);
}

Bytes encodePenFrame(ByteSpan packet)
{
    Bytes frame;
    // Room for one escape in eight bytes plus both delimiters; more escapes only grow the buffer.
    frame.reserve(packet.size() + packet.size() / 8 + 2);
    appendPenFrame(packet, frame);
    return frame;
}

void traceOversizedPenPacket()
{
    platform::trace("Pen packet over", kMaxPenPacketSize, "bytes, dropped until the next frame start");
}

} // namespace quorvel::pen
