/*
 * Decodes pen dot events and page info, and converts dots to and from 16- and 17-byte records that
 * hold force and coordinates as little-endian floats. assignEvent reads a 13-byte event body,
 * which can come with a leading event count or a trailing checksum depending on the payload
 * length. readEvent applies the same decoding to a fresh Dot.
 */
#include "pen/wire/Dot.h"

#include "platform/Trace.h"

#include <bit>
#include <cstring>

namespace quorvel::pen {
namespace {

// The event body is time delta 1 byte, force 2, x 2, y 2, the x and y fractions 1 each, the x and
// y tilt 1 each, and twist 2.
constexpr std::size_t kDotEventSize = 13;

float readFloatLE(ByteSpan bytes, std::size_t offset)
{
    return std::bit_cast<float>(readUInt32LE(bytes, offset));
}

void writeFloatLE(std::uint8_t* out, float value)
{
    const auto bytes = littleEndianBytes(std::bit_cast<std::uint32_t>(value));
    std::memcpy(out, bytes.data(), bytes.size());
}

} // namespace

void traceDataSizeError(std::string_view typeName)
{
    platform::trace("Data Size Error: ", typeName);
}

PageInfo PageInfo::read(ByteSpan payload)
{
    PageInfo info;
    // 12 bytes is the bare record and exactly 13 adds a leading event count; any other length
    // reads the first 12 bytes with no count.
    if (payload.size() < 12) {
        traceDataSizeError("PageInfo");
        return info;
    }
    ByteSpan body = payload;
    if (payload.size() == 13) {
        info.eventcount = payload[0];
        body = payload.subspan(1);
    }
    info.isValid = true;
    info.owner = readUInt24LE(body, 0);
    info.section = body[3];
    info.note = readUInt32LE(body, 4);
    info.page = readUInt32LE(body, 8);
    return info;
}

Dot Dot::readEvent(ByteSpan payload, std::string_view macAddress, float maxForce)
{
    Dot dot;
    dot.assignEvent(payload, macAddress, maxForce);
    return dot;
}

void Dot::assignEvent(ByteSpan payload, std::string_view macAddress, float maxForce)
{
    // The remaining fields keep whatever this Dot held before.
    if (payload.size() < kDotEventSize) {
        traceDataSizeError("Dot");
        isValid = false;
        return;
    }
    // The length is checked once above; the fields are read straight from the bytes.
    const std::uint8_t* body = payload.data();
    // With 16 bytes the body starts at 0 and the computed checksum is the low byte of the sum of
    // the first 15 bytes, so a sum of 0x1F3 gives 0xF3. For other lengths, eventcount, reserved
    // and both checksums keep their previous values.
    if (payload.size() == 14) {
        eventcount = payload[0];
        ++body;
    } else if (payload.size() == 16) {
        reserved = {payload[13], payload[14]};
        nCheckSum = payload[15];
        CalCheckSum = static_cast<std::uint8_t>(byteSum(payload.first(15)));
    }
    const auto u16 = [body](std::size_t at) { return static_cast<std::uint16_t>(body[at] | body[at + 1] << 8); };
    isValid = true;
    this->macAddress = macAddress;
    nTimeDelta = body[0];
    // Force is scaled by maxForce: a raw 512 with maxForce 1024 gives 0.5.
    force = static_cast<float>(u16(1)) / maxForce;
    x = coordinate(u16(3), body[7]);
    y = coordinate(u16(5), body[8]);
    xtilt = body[9];
    ytilt = body[10];
    twist = u16(11);
}

Dot Dot::fromBlob16(ByteSpan blob)
{
    Dot dot;
    if (blob.size() < 16) {
        traceDataSizeError("Dot");
        return dot;
    }
    dot.isValid = true;
    dot.nTimeDelta = blob[0];
    dot.force = readFloatLE(blob, 1);
    dot.x = readFloatLE(blob, 5);
    dot.y = readFloatLE(blob, 9);
    dot.xtilt = blob[13];
    dot.ytilt = blob[14];
    dot.twist = blob[15];
    return dot;
}

Dot Dot::fromBlob17(ByteSpan blob)
{
    Dot dot;
    if (blob.size() < 17) {
        traceDataSizeError("Dot");
        return dot;
    }
    dot.isValid = true;
    // The 17-byte form fills nTimeDeltaFor17Bytes and twistFor17Bytes instead of nTimeDelta and
    // twist.
    dot.nTimeDeltaFor17Bytes = readUInt16LE(blob, 0);
    dot.force = readFloatLE(blob, 2);
    dot.x = readFloatLE(blob, 6);
    dot.y = readFloatLE(blob, 10);
    dot.xtilt = blob[14];
    dot.ytilt = blob[15];
    dot.twistFor17Bytes = blob[16];
    return dot;
}

DotBlob16 Dot::dotBytes16() const
{
    DotBlob16 blob{};
    blob[0] = nTimeDelta;
    writeFloatLE(&blob[1], force);
    writeFloatLE(&blob[5], x);
    writeFloatLE(&blob[9], y);
    blob[13] = xtilt;
    blob[14] = ytilt;
    // Twist is 16 bits in the event, but only its low byte is written here: 300 becomes 44.
    blob[15] = static_cast<std::uint8_t>(twist);
    return blob;
}

DotBlob17 Dot::dotBytes17() const
{
    DotBlob17 blob{};
    // The zero in byte 0 and nTimeDelta in byte 1 form a two-byte little-endian field with the
    // delta as its high byte.
    blob[0] = 0x00;
    blob[1] = nTimeDelta;
    writeFloatLE(&blob[2], force);
    writeFloatLE(&blob[6], x);
    writeFloatLE(&blob[10], y);
    blob[14] = xtilt;
    blob[15] = ytilt;
    blob[16] = static_cast<std::uint8_t>(twist);
    return blob;
}

} // namespace quorvel::pen
