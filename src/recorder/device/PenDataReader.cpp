/*
 * Parses the device's pen-data files. The first byte picks a stroke file or a dot file. A 32-byte
 * header with its own checksum gives the note text and MAC, which form the key shared by a note's
 * two files. Fixed-size records follow, each with its own checksum, and any checksum mismatch
 * fails the whole file and names the record. readPenDataFile reads one byte before loading, so
 * files of another kind cost a single read. It checks the size cap before filling the caller's
 * reusable buffer, and trims that buffer afterwards.
 */
#include "recorder/device/PenDataReader.h"

#include "recorder/device/NumberText.h"

#include "pen/wire/Bytes.h"
#include "platform/FileDescriptor.h"
#include "platform/Trace.h"

#include <array>
#include <cerrno>
#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::recorder {
namespace {
using pen::ByteSpan;
using platform::trace;

// Where the two kinds keep their header fields.
struct HeaderLayout {
    std::size_t note;
    std::size_t owner;
    std::size_t section;
    std::size_t mac;
};
// Offsets of note, owner, section and MAC in the stroke header. The dot header holds the same
// fields two bytes later.
constexpr HeaderLayout strokeHeader{3, 7, 10, 11};
constexpr HeaderLayout dotHeader{5, 9, 12, 13};

struct Header {
    std::string noteText;  // section_owner_note
    std::string mac;
};

// The checksum byte at the end of a span holds the low byte of the sum of every byte before it.
bool checksumMatches(ByteSpan covered)
{
    // The span must not be empty. Callers pass a 32-byte header or record. If the first 31 bytes
    // sum to 0x1234, the last byte must be 0x34.
    return (pen::byteSum(covered.first(covered.size() - 1)) & 0xFF) == covered.back();
}

std::string macText(ByteSpan mac)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(2 * mac.size());
    for (const std::uint8_t byte : mac) {
        // The high nibble comes first: byte 0xA3 gives "a3".
        text += digits[byte >> 4];
        text += digits[byte & 0x0F];
    }
    return text;
}

// A dot record's checksum, over its fixed 16 bytes in one step: a device holds hundreds of thousands.
static_assert(dotRecordSize == 16);
bool dotChecksumMatches(const std::uint8_t* record)
{
    // byteSum16 covers all sixteen bytes. Taking away the checksum byte leaves the sum of the
    // first fifteen, cut to 8 bits as in checksumMatches.
    return static_cast<std::uint8_t>(pen::byteSum16(record) - record[15]) == record[15];
}

std::uint16_t u16At(const std::uint8_t* bytes)
{
    // Little-endian: the bytes 0x34, 0x12 give 0x1234.
    return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8);
}

// dotCoordinate()'s hundredths part for every byte: a dot's two coordinates then take no division.
constexpr std::array<float, 256> kHundredths = [] {
    // Entry i is i/100: 50 gives 0.5, and 255 gives 2.55, as dotCoordinate counts hundredths above
    // 99.
    std::array<float, 256> table{};
    for (std::size_t i = 0; i < table.size(); ++i)
        table[i] = dotCoordinate(0, static_cast<std::uint8_t>(i));
    return table;
}();

Header readHeader(ByteSpan bytes, const HeaderLayout& at)
{
    // The owner as one 24-bit number, as live page addresses read it, so imported and live
    // strokes of one page share their note address.
    return {decimalText(pen::readUInt8(bytes, at.section)) + "_" + decimalText(pen::readUInt24LE(bytes, at.owner)) +
                "_" + decimalText(pen::readUInt32LE(bytes, at.note)),
            macText(bytes.subspan(at.mac, 6))};
}

PenDataRead failed(PenDataOutcome outcome, std::size_t record = 0)
{
    PenDataRead read;
    read.outcome = outcome;
    // forgedRecord stays 0 except for RecordForged.
    read.forgedRecord = record;
    return read;
}

// Both kinds need a header whose checksum holds and one whole record behind it.
std::optional<PenDataOutcome> headerFault(ByteSpan bytes, std::size_t recordSize, const std::string& kind)
{
    // A header and one record: at least 64 bytes for a stroke file and 48 for a dot file.
    if (bytes.size() < penDataHeaderSize + recordSize) {
        trace(kind + " data is too short:", bytes.size());
        return PenDataOutcome::TooShort;
    }
    if (!checksumMatches(bytes.first(penDataHeaderSize))) {
        trace(kind + " header data is Forged!!!");
        return PenDataOutcome::HeaderForged;
    }
    return std::nullopt;
}

PenDataRead readStrokeFile(ByteSpan bytes)
{
    if (const auto fault = headerFault(bytes, strokeRecordSize, "Stroke"))
        return failed(*fault);
    const Header header = readHeader(bytes, strokeHeader);
    PenDataRead read;
    read.outcome = PenDataOutcome::Stroke;
    read.key = header.noteText + "_" + header.mac;
    // Trailing bytes short of a record are ignored: 32 header bytes plus 70 give two strokes.
    const std::size_t count = (bytes.size() - penDataHeaderSize) / strokeRecordSize;
    read.strokes.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        const ByteSpan record = bytes.subspan(penDataHeaderSize + k * strokeRecordSize, strokeRecordSize);
        if (!checksumMatches(record)) {
            trace("Stroke data is Forged!!!");
            // A forged record drops the strokes already read and names its index.
            return failed(PenDataOutcome::RecordForged, k);
        }
        trace("Stroke data is Confirmed !!!");
        const auto downTime = static_cast<std::int64_t>(pen::readUInt64LE(record, 0));
        // The field is a byte position in the dot file. Subtracting the 32-byte header and
        // dividing by the 16-byte record size gives a dot index: 112 gives 5. A position below 32
        // goes negative, and dotsOf clips it.
        const auto dotOffset = (static_cast<std::int64_t>(pen::readUInt32LE(record, 24)) - 32) / 16;
        // The stroke's note address is the header's note text plus "_" and the page number at
        // offset 12.
        read.strokes.emplace_back(header.noteText + "_" + decimalText(pen::readUInt32LE(record, 12)), header.mac,
                                  decimalText(downTime), decimalText(pen::readUInt32LE(record, 8)),
                                  pen::readUInt32LE(record, 18), static_cast<int>(dotOffset),
                                  pen::readUInt16LE(record, 28));
    }
    trace("stroke count :", count);
    return read;
}

PenDataRead readDotFile(ByteSpan bytes)
{
    if (const auto fault = headerFault(bytes, dotRecordSize, "Dot"))
        return failed(*fault);
    Header header = readHeader(bytes, dotHeader);
    PenDataRead read;
    read.outcome = PenDataOutcome::Dot;
    read.key = header.noteText + "_" + header.mac;
    read.dotFile.id = read.key;
    read.dotFile.noteInfo = std::move(header.noteText);
    read.dotFile.mac = std::move(header.mac);
    const std::size_t count = (bytes.size() - penDataHeaderSize) / dotRecordSize;
    // The dots are sized once and filled in place, with no growth per dot.
    read.dotFile.dots.resize(count);
    // The per-dot trace line is asked for once: the sink does not change within a file.
    const bool tracing = platform::traceEnabled();
    const std::uint8_t* record = bytes.data() + penDataHeaderSize;
    for (std::size_t k = 0; k < count; ++k, record += dotRecordSize) {
        if (!dotChecksumMatches(record)) {
            trace("Dot data is Forged!!!");
            return failed(PenDataOutcome::RecordForged, k);
        }
        if (tracing)
            trace("Dot dat is Confirmed !!!");
        OfflineDotData& dot = read.dotFile.dots[k];
        // The whole part is at bytes 3–4 for x and 5–6 for y. The hundredths byte is at 7 for x
        // and 8 for y.
        dot.x = static_cast<float>(u16At(record + 3)) + kHundredths[record[7]];
        dot.y = static_cast<float>(u16At(record + 5)) + kHundredths[record[8]];
        dot.twist = static_cast<float>(u16At(record + 11));
        dot.offlineDotTimeDelta = record[0];
        dot.xtilt = record[9];
        dot.ytilt = record[10];
    }
    trace("dot count :", count);
    return read;
}

// Reads up to bytes.size() bytes from the start; answers how many were read, none on an error.
std::optional<std::size_t> readFully(int fd, std::span<std::uint8_t> bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        // pread at offset done reads from the file's start, whatever the descriptor's position.
        // EINTR retries, and 0 ends a file shorter than asked.
        const ssize_t got = ::pread(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return done;
}

PenDataRead unreadable(const std::filesystem::path& path)
{
    trace("Pen data file is unreadable: " + path.string());
    return failed(PenDataOutcome::Unreadable);
}
} // namespace

PenDataRead readPenData(ByteSpan bytes)
{
    // Empty input reads as kind 0 and falls through to the other-kind answer.
    const std::uint8_t kind = bytes.empty() ? 0 : bytes[0];
    if (kind == strokeFileKind)
        return readStrokeFile(bytes);
    if (kind == dotFileKind)
        return readDotFile(bytes);
    trace("Undefined fileType");
    // The default PenDataRead has outcome OtherKind, which succeeded() counts as a finished file.
    return {};
}

PenDataRead readPenDataFile(const std::filesystem::path& path, std::vector<std::uint8_t>& buffer)
{
    const platform::FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat status {};
    // Directories and other non-regular files count as unreadable.
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return unreadable(path);
    std::uint8_t kind = 0;
    const auto first = readFully(file.get(), std::span(&kind, 1));
    if (!first)
        return unreadable(path);
    // An empty file or another kind is judged from its 0 or 1 bytes, without loading the rest.
    if (*first == 0 || (kind != strokeFileKind && kind != dotFileKind))
        return readPenData(std::span(&kind, *first));
    const auto size = static_cast<std::uintmax_t>(status.st_size);
    // The cap uses the size from fstat. If the file changes afterwards, only the bytes actually
    // read are parsed.
    if (size > maxPenDataFileSize) {
        trace("Pen data file is too large: " + path.string());
        return failed(PenDataOutcome::TooLarge);
    }
    buffer.resize(static_cast<std::size_t>(size));
    const auto got = readFully(file.get(), buffer);
    // Only the bytes that were read are parsed, so a file that shrank gives fewer records.
    PenDataRead read = got ? readPenData(std::span(buffer).first(*got)) : unreadable(path);
    // The buffer is trimmed on failure too, so one large file does not keep its room for the rest
    // of the import.
    trimPenDataBuffer(buffer);
    return read;
}

void trimPenDataBuffer(std::vector<std::uint8_t>& buffer)
{
    // Buffers with more than 1 MiB of capacity are released, and smaller ones are kept.
    constexpr std::size_t keptBufferSize = 1u << 20;
    if (buffer.capacity() > keptBufferSize)
        std::vector<std::uint8_t>().swap(buffer);
}

PenDataRead readPenDataFile(const std::filesystem::path& path)
{
    std::vector<std::uint8_t> buffer;
    // Each call gets a fresh buffer, freed on return.
    return readPenDataFile(path, buffer);
}

} // namespace quorvel::recorder
