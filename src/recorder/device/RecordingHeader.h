#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace quorvel::recorder {

// What the first bytes of a device recording say. The device keeps its own fields in the WAVE format
// chunk's extension: the extension size E at 36, then the session flag (38), the sequence number (39)
// and the session code (u16 at 40).
struct RecordingHeader {
    enum class Kind {
        standalone,   // flag not 0xFF, sequence 0
        member,       // one file of a recording session
        empty,        // nothing to read: under 42 bytes, or E below 4
        cannotOpen,   // the file cannot be opened or read; `error` holds the errno
    };
    Kind kind = Kind::empty;
    std::uint8_t flag = 0;
    std::uint8_t sequenceNumber = 0;
    std::string sessionCode;  // decimal text of the u16 code
    int error = 0;

    bool isEndOfSession() const { return flag != 0xFF; }
};

inline constexpr std::uint8_t moreFilesFollowFlag = 0xFF;

// Reads 38 bytes, then the extension's first 4 (never past 38 + E, never past what the file holds).
// Traces "FileHandle is nil... return" and "Audio File size is 0... audio file error" as the device
// import always has.
RecordingHeader readRecordingHeader(const std::filesystem::path& path);

} // namespace quorvel::recorder
