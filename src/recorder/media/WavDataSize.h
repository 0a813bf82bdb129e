#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace quorvel::recorder {

// Fills `into` from `offset` of a file; false when the file cannot give all of it.
using ReadAt = std::function<bool(std::int64_t offset, std::span<std::uint8_t> into)>;

// The data size a WAVE file holds where its data chunk names less: a recorder that lost power between
// two header updates leaves such a file. `size` stands in for the size field at `offset`, and reaches
// the file's last whole sample frame, sized by the first format chunk as readers take it.
struct WavDataSizeFix {
    std::int64_t offset = 0;
    std::uint32_t size = 0;
};

// None for a file of `fileSize` bytes that is not a WAVE file, whose data size is 0 or 0xFFFFFFFF
// (readers take those to the end already), whose data chunk reaches the end, or whose bytes after the
// named data begin a well-formed chunk (four printable characters and a size that fits in the file):
// that is metadata, such as a LIST chunk.
std::optional<WavDataSizeFix> wavDataSizeFix(const ReadAt& readAt, std::int64_t fileSize);

} // namespace quorvel::recorder
