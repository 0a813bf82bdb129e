/*
 * Reads the few header bytes of a device WAVE recording without loading the file: the 38-byte
 * fixed part, then the device's 4 fields only when the extension size at byte 36 is at least 4. A
 * failed open or read becomes cannotOpen with its errno, and a file too short for those fields
 * becomes empty; both are traced through failed. Otherwise the flag and sequence number decide
 * between a standalone recording and a session member.
 */
#include "recorder/device/RecordingHeader.h"

#include "pen/wire/Bytes.h"
#include "platform/Trace.h"

#include <array>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace quorvel::recorder {

namespace {

constexpr std::size_t fixedPart = 38;
constexpr std::size_t deviceFields = 4;  // flag, sequence, u16 code

// Fills as much of `buffer` as the file gives; -1 with errno set on a read error.
ssize_t readFully(int fd, std::uint8_t* buffer, std::size_t size)
{
    // Retries reads interrupted by a signal, and stops early at end of file, so a short file
    // returns fewer than `size` bytes.
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got = ::read(fd, buffer + done, size - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<ssize_t>(done);
}

RecordingHeader failed(RecordingHeader::Kind kind, int error = 0)
{
    RecordingHeader header;
    header.kind = kind;
    header.error = error;
    if (kind == RecordingHeader::Kind::cannotOpen)
        platform::trace("FileHandle is nil... return");
    else
        platform::trace("Audio File size is 0... audio file error");
    return header;
}

} // namespace

RecordingHeader readRecordingHeader(const std::filesystem::path& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failed(RecordingHeader::Kind::cannotOpen, errno);
    std::array<std::uint8_t, fixedPart + deviceFields> bytes{};
    const ssize_t fixed = readFully(fd, bytes.data(), fixedPart);
    // A failed first read is kept; otherwise the check below replaces it only when the second read
    // runs.
    int readError = fixed < 0 ? errno : 0;
    ssize_t fields = 0;
    // The array starts as all zeros, so a short file cannot leave stale bytes here, and the check
    // beside it needs all 38 bytes anyway.
    const std::uint16_t extensionSize = pen::readUInt16LE(bytes, 36);
    if (fixed == static_cast<ssize_t>(fixedPart) && extensionSize >= deviceFields) {
        fields = readFully(fd, bytes.data() + fixedPart, deviceFields);
        readError = fields < 0 ? errno : 0;
    }
    ::close(fd);
    // A read error is reported as cannotOpen, even though the open itself worked.
    if (readError != 0)
        return failed(RecordingHeader::Kind::cannotOpen, readError);
    // A header too short for the device's fields is as useless as an empty file.
    if (fields != static_cast<ssize_t>(deviceFields))
        return failed(RecordingHeader::Kind::empty);

    RecordingHeader header;
    header.flag = bytes[38];
    header.sequenceNumber = bytes[39];
    header.sessionCode = std::to_string(pen::readUInt16LE(bytes, 40));
    // Flag 0x00 with sequence 0 is standalone; flag 0xFF with sequence 0, or any flag with
    // sequence 3, is a member.
    header.kind = header.flag != moreFilesFollowFlag && header.sequenceNumber == 0
        ? RecordingHeader::Kind::standalone
        : RecordingHeader::Kind::member;
    return header;
}

} // namespace quorvel::recorder
