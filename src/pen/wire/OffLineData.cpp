#include "pen/wire/OffLineData.h"

#include "pen/wire/Bytes.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstring>

namespace quorvel::pen {
namespace {

// coordinate()'s hundredths part for every byte, so that a dot's two coordinates take no conversion
// and multiplication of their hundredths each.
constexpr std::array<float, 256> kHundredths = [] {
    std::array<float, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = coordinate(0, static_cast<std::uint8_t>(i));
    return table;
}();

// What Dot::assignEvent sets from a 16-byte dot event (reserved bytes and the pen's checksum) at
// `event`, but the pen's address; inline here, as a chunk reads thousands of dots. The force is the
// raw pressure times the reciprocal of the pen's maximum, taken in double: for a 16-bit pressure that
// rounds to the same float as the division, without a division's wait per dot.
void readStoredDot(const std::uint8_t* event, double inverseMaxForce, Dot& dot)
{
    const auto u16 = [event](std::size_t at) { return static_cast<std::uint16_t>(event[at] | event[at + 1] << 8); };
    // The reserved bytes and the checksum (13-15) lie in the dot in the event's order: one copy.
    static_assert(offsetof(Dot, nCheckSum) == offsetof(Dot, reserved) + 2);
    std::memcpy(reinterpret_cast<std::uint8_t*>(&dot) + offsetof(Dot, reserved), event + 13, 3);
    dot.CalCheckSum = static_cast<std::uint8_t>(byteSum16(event) - event[15]);
    dot.isValid = true;
    dot.nTimeDelta = event[0];
    dot.force = static_cast<float>(u16(1) * inverseMaxForce);
    dot.x = static_cast<float>(u16(3)) + kHundredths[event[7]];
    dot.y = static_cast<float>(u16(5)) + kHundredths[event[8]];
    // So do the tilts and the little-endian twist (9-12), where the machine is little-endian too.
    if constexpr (std::endian::native == std::endian::little && offsetof(Dot, ytilt) == offsetof(Dot, xtilt) + 1 &&
                  offsetof(Dot, twist) == offsetof(Dot, xtilt) + 2) {
        std::memcpy(reinterpret_cast<std::uint8_t*>(&dot) + offsetof(Dot, xtilt), event + 9, 4);
    } else {
        dot.xtilt = event[9];
        dot.ytilt = event[10];
        dot.twist = u16(11);
    }
}

} // namespace

OffLineStroke OffLineStroke::readHeader(ByteSpan bytes)
{
    OffLineStroke stroke;
    if (bytes.size() < kHeaderSize) {
        traceDataSizeError("OffLineStroke");
        return stroke;
    }
    stroke.pageId = readUInt32LE(bytes, 0);
    stroke.downTime = static_cast<std::int64_t>(readUInt64LE(bytes, 4));
    stroke.upTime = static_cast<std::int64_t>(readUInt64LE(bytes, 12));
    stroke.penTipType = penTipFromByte(bytes[20]);
    stroke.penTipColor = penColorFromARGB(readUInt32LE(bytes, 21));
    stroke.dotCount = readUInt16LE(bytes, 25);
    return stroke;
}

OffLineData OffLineData::readHeader(ByteSpan payload)
{
    OffLineData data;
    if (payload.size() < kHeaderSize) {
        traceDataSizeError("OffLineData");
        return data;
    }
    data.isValid = true;
    data.packetId = readUInt16LE(payload, 0);
    data.isZip = payload[2];
    data.sizeBeforeZip = readUInt16LE(payload, 3);
    data.sizeAfterZip = readUInt16LE(payload, 5);
    data.trasPosition = payload[7] <= 2 ? static_cast<OfflineTransPosition>(payload[7]) : OfflineTransPosition::Start;
    data.ownerId = readUInt24LE(payload, 8);
    data.sectionId = payload[11];
    data.noteId = readUInt32LE(payload, 12);
    data.nNumOfStrokes = readUInt16LE(payload, 16);
    return data;
}

bool OfflineStrokeReader::read(ByteSpan strokeData, std::string_view macAddress, float maxForce, OffLineData& chunk)
{
    std::vector<OffLineStroke>& strokes = chunk.strokeArray;
    std::size_t used = 0;
    const auto parkUnused = [&] {
        while (strokes.size() > used) {
            spare_.push_back(std::move(strokes.back()));
            strokes.pop_back();
        }
    };
    const double inverseMaxForce = 1.0 / static_cast<double>(maxForce);
    std::size_t at = 0;
    for (std::uint16_t i = 0; i < chunk.nNumOfStrokes; ++i) {
        if (strokeData.size() - at < OffLineStroke::kHeaderSize) {
            parkUnused();
            return false;
        }
        if (used == strokes.size()) {
            if (spare_.empty()) {
                strokes.emplace_back();
            } else {
                strokes.push_back(std::move(spare_.back()));
                spare_.pop_back();
            }
        }
        OffLineStroke& stroke = strokes[used++];
        std::vector<Dot> dots = std::move(stroke.dotArray);
        stroke = OffLineStroke::readHeader(strokeData.subspan(at, OffLineStroke::kHeaderSize));
        at += OffLineStroke::kHeaderSize;
        const std::size_t dotBytes = std::size_t{stroke.dotCount} * OffLineStroke::kDotSize;
        if (strokeData.size() - at < dotBytes) {
            stroke.dotArray = std::move(dots);
            parkUnused();
            return false;
        }
        // Every dot here is read from the same 16-byte form, so one read in place over a dot of an
        // earlier chunk leaves it exactly as a fresh read would. A list this reader filled carries one
        // pen's address throughout: when it is this pen's, only the dots added to it need the address,
        // and the rest are not even touched there (the dots, not the inflate, are this step's cost).
        const std::size_t addressed = !dots.empty() && dots.front().macAddress == macAddress ? dots.size() : 0;
        dots.resize(stroke.dotCount);
        std::size_t kept = 0;
        const std::uint8_t* event = strokeData.data() + at;  // dotBytes of them checked above
        const std::size_t dotCount = stroke.dotCount;  // held here: the dots' byte stores might alias it
        for (std::size_t j = 0; j < dotCount; ++j, event += OffLineStroke::kDotSize) {
            // A dot whose checksum does not match is left out: the next one takes its place.
            Dot& dot = dots[kept];
            readStoredDot(event, inverseMaxForce, dot);
            if (dot.nCheckSum == dot.CalCheckSum)
                ++kept;
        }
        dots.resize(kept);
        for (std::size_t j = addressed; j < kept; ++j)
            dots[j].macAddress = macAddress;
        stroke.dotArray = std::move(dots);
        at += dotBytes;
    }
    parkUnused();
    return true;
}

} // namespace quorvel::pen
