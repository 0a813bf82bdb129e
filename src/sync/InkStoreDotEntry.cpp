/*
 * Packs dots into the ink store's 17-byte little-endian entries and reads them back. Appending
 * grows the vector by one entry and writes the fields through a pointer that advances past each
 * one. The text form is the Base64 of all the entries in a row. Parsing walks the bytes one
 * complete entry at a time and uses the same offsets as the writer.
 */
#include "sync/InkStoreDotEntry.h"

#include "pen/wire/Bytes.h"
#include "platform/Base64Encoding.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace quorvel::sync {
namespace {

std::uint8_t clampedByte(std::int64_t value)
{
    // Out-of-range values are pinned to the nearest end, so a tilt of -3 becomes 0 and one of 300
    // becomes 255.
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(value, 0, 255));
}

std::uint8_t twistByte(float twist)
{
    // NaN is handled first because std::clamp would pass it through and it has no byte value.
    if (std::isnan(twist))
        return 0;
    // The cast then cuts toward zero, so a twist of 12.7 is stored as 12.
    return static_cast<std::uint8_t>(std::clamp(twist, 0.0f, 255.0f));
}

float readFloat(std::span<const std::uint8_t> bytes, std::size_t offset)
{
    // Reuses the four little-endian bytes at offset as the float's bit pattern, without any
    // numeric conversion.
    return std::bit_cast<float>(pen::readUInt32LE(bytes, offset));
}

std::uint8_t* putFloat(std::uint8_t* out, float value)
{
    const auto bytes = pen::littleEndianBytes(std::bit_cast<std::uint32_t>(value));
    // Returns the position past the four bytes so that the writes can be chained.
    return std::copy(bytes.begin(), bytes.end(), out);
}

} // namespace

void appendInkStoreDotEntry(const store::ExtensionDotInfoData& dot, std::vector<std::uint8_t>& to)
{
    const std::size_t at = to.size();
    // The pointer is taken after the resize, because the resize may move the vector's storage.
    to.resize(at + kInkStoreDotEntrySize);
    std::uint8_t* out = to.data() + at;
    // The delta is clamped to 0..65535, so 70000 is stored as 65535.
    const auto delta = pen::littleEndianBytes(static_cast<std::uint16_t>(std::clamp<std::int64_t>(dot.nTimeDelta, 0, 65535)));
    out = std::copy(delta.begin(), delta.end(), out);
    // Layout: delta at bytes 0–1, force at 2–5, x at 6–9, y at 10–13, the tilts at 14 and 15, and
    // the twist at 16.
    out = putFloat(out, dot.force);
    out = putFloat(out, dot.x);
    out = putFloat(out, dot.y);
    *out++ = clampedByte(dot.xtilt);
    *out++ = clampedByte(dot.ytilt);
    *out = twistByte(dot.twist);
}

void appendInkStoreDotEntries(std::span<const store::ExtensionDotInfoData> dotInfo, std::vector<std::uint8_t>& to)
{
    // Reserving once keeps the per-dot resizes from reallocating again and again.
    to.reserve(to.size() + dotInfo.size() * kInkStoreDotEntrySize);
    for (const store::ExtensionDotInfoData& dot : dotInfo)
        appendInkStoreDotEntry(dot, to);
}

std::string inkStoreDotText(std::span<const store::ExtensionDotInfoData> dotInfo)
{
    std::vector<std::uint8_t> entries;
    appendInkStoreDotEntries(dotInfo, entries);
    std::string text;
    platform::appendBase64(entries, text);
    return text;
}

std::optional<store::ExtensionDotInfoData> InkServerDataParser::makeDotInfoData(std::span<const std::uint8_t> entry)
{
    if (entry.size() < kInkStoreDotEntrySize)
        return std::nullopt;
    // The twist byte is widened back to a float, so a twist written as 12.7 reads back as 12.
    return store::ExtensionDotInfoData(pen::readUInt16LE(entry, 0), entry[14], entry[15], readFloat(entry, 2),
                                       readFloat(entry, 6), readFloat(entry, 10), static_cast<float>(entry[16]));
}

std::vector<store::ExtensionDotInfoData> InkServerDataParser::parseDotInfoData(std::span<const std::uint8_t> bytes)
{
    std::vector<store::ExtensionDotInfoData> dots;
    dots.reserve(bytes.size() / kInkStoreDotEntrySize);
    // The subtraction cannot wrap, because at only advances while a whole entry remains. With 40
    // bytes, entries are read at 0 and 17, and the last 6 bytes are dropped. Each subspan is
    // exactly 17 bytes, so the dereference always has a value.
    for (std::size_t at = 0; bytes.size() - at >= kInkStoreDotEntrySize; at += kInkStoreDotEntrySize)
        dots.push_back(*makeDotInfoData(bytes.subspan(at, kInkStoreDotEntrySize)));
    return dots;
}

} // namespace quorvel::sync
