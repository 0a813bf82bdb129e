#pragma once

#include "recorder/device/OfflineStrokeData.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace quorvel::recorder {

enum class PenDataOutcome {
    Stroke,        // a stroke file, read whole
    Dot,           // a dot file, read whole
    OtherKind,     // neither kind (or empty): nothing to file, and no failure
    HeaderForged,  // the header's checksum does not match
    RecordForged,  // a record's checksum does not match; forgedRecord tells which
    TooShort,      // no complete record behind the header
    TooLarge,      // beyond what a device holds; never loaded
    Unreadable,    // missing or not a readable file
    DuplicateKey,  // a file of that kind was filed under the key already (set when filing)
};

// True for the outcomes an import counts as a finished file.
constexpr bool succeeded(PenDataOutcome outcome)
{
    return outcome == PenDataOutcome::Stroke || outcome == PenDataOutcome::Dot || outcome == PenDataOutcome::OtherKind;
}

// What one pen-data file holds; records only when the whole file was read.
struct PenDataRead {
    PenDataOutcome outcome = PenDataOutcome::OtherKind;
    std::size_t forgedRecord = 0;
    std::string key;  // section_owner_note_mac, shared by a note's stroke and dot files
    std::vector<OfflineStrokeData> strokes;
    OfflineDotFile dotFile;
};

inline constexpr std::uint8_t strokeFileKind = 0x54;  // 'T'
inline constexpr std::uint8_t dotFileKind = 0x43;     // 'C'
inline constexpr std::size_t penDataHeaderSize = 32;
inline constexpr std::size_t strokeRecordSize = 32;
inline constexpr std::size_t dotRecordSize = 16;
inline constexpr std::uintmax_t maxPenDataFileSize = 256u << 20;

PenDataRead readPenData(std::span<const std::uint8_t> bytes);
// Reads past the first byte only for the two pen-data kinds, and never a file over the size cap.
// The buffer holds a file's bytes while they are read: one buffer for all the files of an import
// spares the heap an allocation and a release per file.
PenDataRead readPenDataFile(const std::filesystem::path& path, std::vector<std::uint8_t>& buffer);
PenDataRead readPenDataFile(const std::filesystem::path& path);
// Gives back the room a rare large file needed in such a buffer rather than keep it for the rest of the import.
void trimPenDataBuffer(std::vector<std::uint8_t>& buffer);

} // namespace quorvel::recorder
