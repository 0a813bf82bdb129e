/*
 * Builds pen-data files byte by byte for a note: a stroke file and a dot file, each a header
 * followed by fixed-size records. The setters only record options, and every option is applied
 * each time strokeFile or dotFile is called. Each of those builds the header, appends records
 * whose last byte is a checksum, and then passes the bytes through finish for trailing filler and
 * a cut.
 */
#include "recorder/device/PenDataWriter.h"

#include "recorder/device/PenDataReader.h"

#include "pen/wire/Bytes.h"

#include <algorithm>

namespace quorvel::recorder {
namespace {
// Writes the little-endian bytes of `value` over existing bytes starting at `at`; the caller must
// already have sized the vector to hold them.
template <typename T>
void put(std::vector<std::uint8_t>& bytes, std::size_t at, T value)
{
    const auto little = pen::littleEndianBytes(value);
    std::copy(little.begin(), little.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at));
}
} // namespace

PenDataWriter& PenDataWriter::kindByte(std::uint8_t kind)
{
    kind_ = kind;
    return *this;
}

PenDataWriter& PenDataWriter::badHeaderChecksum()
{
    badHeader_ = true;
    return *this;
}

PenDataWriter& PenDataWriter::badRecordChecksum(std::size_t record)
{
    badRecord_ = record;
    return *this;
}

PenDataWriter& PenDataWriter::filler(std::uint8_t byte)
{
    filler_ = byte;
    return *this;
}

PenDataWriter& PenDataWriter::trailingBytes(std::size_t count)
{
    trailing_ = count;
    return *this;
}

PenDataWriter& PenDataWriter::truncateTo(std::size_t size)
{
    truncate_ = size;
    return *this;
}

void PenDataWriter::seal(std::span<std::uint8_t> covered, bool spoil) const
{
    // The checksum is the low byte of the sum of every covered byte but the last, and it is stored
    // in that last byte. Spoiling adds 1, so a sum of 255 is stored as 0.
    const auto sum = static_cast<std::uint8_t>(pen::byteSum(covered.first(covered.size() - 1)));
    covered.back() = spoil ? static_cast<std::uint8_t>(sum + 1) : sum;
}

std::vector<std::uint8_t> PenDataWriter::header(std::uint8_t kind, std::size_t noteAt) const
{
    // Both kinds lay out note, owner, section and MAC one after another; only where they start differs.
    std::vector<std::uint8_t> bytes(penDataHeaderSize, filler_);
    // A kindByte override wins over the kind the file type passes in.
    bytes[0] = kind_.value_or(kind);
    // With noteAt 3 the note fills 3..6, owner 7..9, section 10 and MAC 11..16; with noteAt 5 each
    // of these starts two bytes later.
    put(bytes, noteAt, header_.note);
    std::copy(header_.owner.begin(), header_.owner.end(), bytes.begin() + static_cast<std::ptrdiff_t>(noteAt + 4));
    bytes[noteAt + 7] = header_.section;
    std::copy(header_.mac.begin(), header_.mac.end(), bytes.begin() + static_cast<std::ptrdiff_t>(noteAt + 8));
    // Sealed last, so the checksum covers the fields written above.
    seal(bytes, badHeader_);
    return bytes;
}

std::vector<std::uint8_t> PenDataWriter::finish(std::vector<std::uint8_t> bytes) const
{
    // Trailing filler is added before the cut, so truncateTo measures the padded size: 50 bytes
    // with 10 trailing and a cut at 55 gives 55, while a cut at 70 changes nothing.
    bytes.insert(bytes.end(), trailing_, filler_);
    if (truncate_ && *truncate_ < bytes.size())
        bytes.resize(*truncate_);
    return bytes;
}

std::vector<std::uint8_t> PenDataWriter::strokeFile(std::span<const StrokeRecordFields> records) const
{
    std::vector<std::uint8_t> bytes = header(strokeFileKind, 3);
    for (std::size_t k = 0; k < records.size(); ++k) {
        const StrokeRecordFields& stroke = records[k];
        const std::size_t at = bytes.size();
        bytes.resize(at + strokeRecordSize, filler_);
        put(bytes, at, static_cast<std::uint64_t>(stroke.downTime));
        put(bytes, at + 8, stroke.writingTime);
        put(bytes, at + 12, stroke.page);
        // Bytes 16..17 and 22..23 are never written and keep the filler byte; the reader is
        // expected to skip them.
        put(bytes, at + 18, stroke.penTipColor);
        put(bytes, at + 24, stroke.dotOffset);
        put(bytes, at + 28, stroke.dotCount);
        // An unset badRecord_ never equals an index, so only the chosen record, if any, gets a
        // wrong checksum.
        seal(std::span(bytes).subspan(at, strokeRecordSize), badRecord_ == k);
    }
    return finish(std::move(bytes));
}

std::vector<std::uint8_t> PenDataWriter::dotFile(std::span<const DotRecordFields> records) const
{
    std::vector<std::uint8_t> bytes = header(dotFileKind, 5);
    for (std::size_t k = 0; k < records.size(); ++k) {
        const DotRecordFields& dot = records[k];
        const std::size_t at = bytes.size();
        bytes.resize(at + dotRecordSize, filler_);
        bytes[at] = dot.timeDelta;
        // Bytes 1..2 keep the filler; xWhole sits at 3..4 and yWhole at 5..6, both little-endian.
        put(bytes, at + 3, dot.xWhole);
        put(bytes, at + 5, dot.yWhole);
        bytes[at + 7] = dot.xHundredths;
        bytes[at + 8] = dot.yHundredths;
        bytes[at + 9] = dot.xtilt;
        bytes[at + 10] = dot.ytilt;
        put(bytes, at + 11, dot.twist);
        seal(std::span(bytes).subspan(at, dotRecordSize), badRecord_ == k);
    }
    return finish(std::move(bytes));
}

} // namespace quorvel::recorder
