#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace quorvel::recorder {

// The page address and pen that a note's two pen-data files share.
struct PenDataHeader {
    std::uint8_t section = 0;
    std::array<std::uint8_t, 3> owner{};  // as the device writes them, first byte first
    std::uint32_t note = 0;
    std::array<std::uint8_t, 6> mac{};
};

struct StrokeRecordFields {
    std::int64_t downTime = 0;
    std::uint32_t writingTime = 0;
    std::uint32_t page = 0;
    std::uint32_t penTipColor = 0;
    std::uint32_t dotOffset = 32;  // in bytes within the dot file: 32 + 16 × the first dot's index
    std::uint16_t dotCount = 0;
};

struct DotRecordFields {
    std::uint8_t timeDelta = 0;
    std::uint16_t xWhole = 0;
    std::uint16_t yWhole = 0;
    std::uint8_t xHundredths = 0;
    std::uint8_t yHundredths = 0;
    std::uint8_t xtilt = 0;
    std::uint8_t ytilt = 0;
    std::uint16_t twist = 0;
};

// The byte offset of a dot file's dot at an index, as stroke records point at it.
constexpr std::uint32_t dotByteOffset(std::uint32_t index) { return 32 + 16 * index; }

// Writes pen-data files as the device does, with knobs that spoil them the ways a device or a
// disk can: another kind byte, a wrong header or record checksum, trailing bytes, a cut.
class PenDataWriter {
public:
    explicit PenDataWriter(PenDataHeader header) : header_(header) {}

    PenDataWriter& kindByte(std::uint8_t kind);
    PenDataWriter& badHeaderChecksum();
    PenDataWriter& badRecordChecksum(std::size_t record);
    PenDataWriter& filler(std::uint8_t byte);  // the bytes the reader skips
    PenDataWriter& trailingBytes(std::size_t count);
    PenDataWriter& truncateTo(std::size_t size);

    std::vector<std::uint8_t> strokeFile(std::span<const StrokeRecordFields> records) const;
    std::vector<std::uint8_t> dotFile(std::span<const DotRecordFields> records) const;

private:
    std::vector<std::uint8_t> header(std::uint8_t kind, std::size_t noteAt) const;
    std::vector<std::uint8_t> finish(std::vector<std::uint8_t> bytes) const;
    void seal(std::span<std::uint8_t> covered, bool spoil) const;

    PenDataHeader header_;
    std::optional<std::uint8_t> kind_;
    bool badHeader_ = false;
    std::optional<std::size_t> badRecord_;
    std::uint8_t filler_ = 0;
    std::size_t trailing_ = 0;
    std::optional<std::size_t> truncate_;
};

} // namespace quorvel::recorder
