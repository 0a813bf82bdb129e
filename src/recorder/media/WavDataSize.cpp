#include "recorder/media/WavDataSize.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace quorvel::recorder {

namespace {

// Chunks a recorder writes before its audio: format, perhaps a list or two. Past that it is no
// recording worth walking.
constexpr int chunksBeforeData = 64;
constexpr std::uint32_t sizeUnknown = 0xFFFFFFFF;

using ChunkHead = std::array<std::uint8_t, 8>;

std::uint32_t u16At(const std::uint8_t* bytes)
{
    return bytes[0] | bytes[1] << 8;
}

std::uint32_t u32At(const std::uint8_t* bytes)
{
    return u16At(bytes) | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

bool isTag(const std::uint8_t* bytes, const char (&tag)[5])
{
    return std::memcmp(bytes, tag, 4) == 0;
}

// Chunks start on even offsets: an odd size is followed by a pad byte.
std::int64_t chunkEnd(std::int64_t body, std::uint32_t size)
{
    return body + size + (size & 1u);
}

bool wellFormedChunkAt(const ReadAt& readAt, std::int64_t offset, std::int64_t fileSize)
{
    ChunkHead head{};
    if (offset + 8 > fileSize || !readAt(offset, head))
        return false;
    const bool printable =
        std::all_of(head.begin(), head.begin() + 4, [](std::uint8_t c) { return c >= 0x20 && c <= 0x7E; });
    return printable && offset + 8 + u32At(&head[4]) <= fileSize;
}

// A sample frame's size in bytes, from a format chunk whose body starts at `body`; 0 where it tells
// none. A block align of 0 plays all the same, so the frame is then its channels' whole bytes.
std::uint32_t formatBlockAlign(const ReadAt& readAt, std::int64_t body, std::uint32_t size)
{
    // format tag, channels, sample rate, byte rate, block align, bits per sample
    std::array<std::uint8_t, 16> fields{};
    if (size < 14 || !readAt(body, std::span(fields).first(std::min<std::uint32_t>(size, 16))))
        return 0;
    const std::uint32_t blockAlign = u16At(&fields[12]);
    if (blockAlign != 0 || size < 16)
        return blockAlign;
    return u16At(&fields[2]) * ((u16At(&fields[14]) + 7u) / 8u);
}

} // namespace

std::optional<WavDataSizeFix> wavDataSizeFix(const ReadAt& readAt, std::int64_t fileSize)
{
    std::array<std::uint8_t, 12> riff{};
    if (fileSize < 12 || !readAt(0, riff) || !isTag(&riff[0], "RIFF") || !isTag(&riff[8], "WAVE"))
        return std::nullopt;
    bool formatSeen = false;  // readers take the first format chunk and ignore the rest
    std::uint32_t blockAlign = 0;
    std::int64_t offset = 12;
    for (int chunk = 0; chunk < chunksBeforeData && offset + 8 <= fileSize; ++chunk) {
        ChunkHead head{};
        if (!readAt(offset, head))
            return std::nullopt;
        const std::uint32_t size = u32At(&head[4]);
        const std::int64_t body = offset + 8;
        if (isTag(head.data(), "fmt ") && !formatSeen) {
            formatSeen = true;
            blockAlign = formatBlockAlign(readAt, body, size);
        } else if (isTag(head.data(), "data")) {
            if (blockAlign == 0 || size == 0 || size == sizeUnknown)
                return std::nullopt;
            const std::int64_t end = chunkEnd(body, size);
            if (end >= fileSize || wellFormedChunkAt(readAt, end, fileSize))
                return std::nullopt;
            // Whole sample frames only, and no more than the field can name.
            const std::int64_t frames = std::min<std::int64_t>((fileSize - body) / blockAlign,
                                                               (sizeUnknown - 1) / blockAlign);
            const std::int64_t held = frames * blockAlign;
            if (held <= size)
                return std::nullopt;
            return WavDataSizeFix{offset + 4, static_cast<std::uint32_t>(held)};
        }
        offset = chunkEnd(body, size);
    }
    return std::nullopt;
}

} // namespace quorvel::recorder
