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

std::uint32_t u32At(const std::uint8_t* bytes)
{
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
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

} // namespace

std::optional<WavDataSizeFix> wavDataSizeFix(const ReadAt& readAt, std::int64_t fileSize)
{
    std::array<std::uint8_t, 12> riff{};
    if (fileSize < 12 || !readAt(0, riff) || !isTag(&riff[0], "RIFF") || !isTag(&riff[8], "WAVE"))
        return std::nullopt;
    std::uint32_t blockAlign = 0;
    std::int64_t offset = 12;
    for (int chunk = 0; chunk < chunksBeforeData && offset + 8 <= fileSize; ++chunk) {
        ChunkHead head{};
        if (!readAt(offset, head))
            return std::nullopt;
        const std::uint32_t size = u32At(&head[4]);
        const std::int64_t body = offset + 8;
        if (isTag(head.data(), "fmt ") && size >= 14) {
            std::array<std::uint8_t, 2> align{};
            if (!readAt(body + 12, align))
                return std::nullopt;
            blockAlign = align[0] | align[1] << 8;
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
