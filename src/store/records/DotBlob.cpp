/*
 * Converts a stroke's dots to and from the packed records described in DotBlob.h. Each put or get
 * helper moves the pointer it is given on by four bytes. The seven fields in packDots and
 * unpackDots must therefore stay in the same order and add up to kPackedDotSize.
 */
#include "store/records/DotBlob.h"

#include "platform/Trace.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <string>

namespace quorvel::store {
namespace {

void putU32(std::uint8_t*& out, std::uint32_t value)
{
    // On a little-endian machine the bytes are the value's own: one store instead of four shifts.
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(out, &value, sizeof value);
        out += sizeof value;
    } else {
        // Lowest byte first: 0x11223344 goes out as 44 33 22 11, the same bytes the little-endian
        // copy writes.
        for (int shift = 0; shift < 32; shift += 8)
            *out++ = static_cast<std::uint8_t>(value >> shift);
    }
}

void putI32(std::uint8_t*& out, std::int64_t value)
{
    constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
    constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
    // Clamping before narrowing saturates instead of wrapping: 3000000000 is stored as 2147483647.
    putU32(out, static_cast<std::uint32_t>(static_cast<std::int32_t>(std::clamp(value, low, high))));
}

void putF32(std::uint8_t*& out, float value)
{
    putU32(out, std::bit_cast<std::uint32_t>(value));
}

std::uint32_t getU32(const std::uint8_t*& in)
{
    std::uint32_t value = 0;
    if constexpr (std::endian::native == std::endian::little)
        std::memcpy(&value, in, sizeof value);
    else
        value = std::uint32_t(in[0]) | std::uint32_t(in[1]) << 8 | std::uint32_t(in[2]) << 16
            | std::uint32_t(in[3]) << 24;
    in += sizeof value;
    return value;
}

std::int64_t getI32(const std::uint8_t*& in)
{
    // The int32 cast restores the sign: bytes FF FF FF FF read back as -1.
    return static_cast<std::int32_t>(getU32(in));
}

float getF32(const std::uint8_t*& in)
{
    return std::bit_cast<float>(getU32(in));
}

} // namespace

std::vector<std::uint8_t> packDots(std::span<const ExtensionDotInfoData> dots)
{
    // Sized once, so the helpers never write past the end: 3 dots take 84 bytes.
    std::vector<std::uint8_t> blob(dots.size() * kPackedDotSize);
    std::uint8_t* out = blob.data();
    for (const ExtensionDotInfoData& dot : dots) {
        putI32(out, dot.nTimeDelta);
        putF32(out, dot.force);
        putF32(out, dot.x);
        putF32(out, dot.y);
        putI32(out, dot.xtilt);
        putI32(out, dot.ytilt);
        putF32(out, dot.twist);
    }
    return blob;
}

std::vector<ExtensionDotInfoData> unpackDots(std::span<const std::uint8_t> blob, std::int64_t dataNumber)
{
    // A ragged length is only traced; the division below drops the tail, so 60 bytes give 2 dots.
    if (blob.size() % kPackedDotSize != 0)
        platform::trace("stroke", dataNumber, "has a damaged dot list of", blob.size(), "bytes");
    std::vector<ExtensionDotInfoData> dots(blob.size() / kPackedDotSize);
    const std::uint8_t* in = blob.data();
    // Stroke 7's third dot gets the id 7-2.
    const std::string prefix = std::to_string(dataNumber) + "-";
    for (std::size_t i = 0; i < dots.size(); ++i) {
        ExtensionDotInfoData& dot = dots[i];
        dot.id = prefix + std::to_string(i);
        dot.nTimeDelta = getI32(in);
        dot.force = getF32(in);
        dot.x = getF32(in);
        dot.y = getF32(in);
        dot.xtilt = getI32(in);
        dot.ytilt = getI32(in);
        dot.twist = getF32(in);
    }
    return dots;
}

} // namespace quorvel::store
