#pragma once

#include "pen/wire/Bytes.h"

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel::pen {

// A zlib failure, in the helper's own error domain.
struct CompressError {
    static constexpr const char* domain = "quorvel.pen.CompressUtil";
    int code = -1;
    int zlibStatus = 0;
    std::string localizedDescription;
};

struct CompressResult {
    Bytes data;
    std::optional<CompressError> error;
};

// zlib inflate and deflate for stored-data chunks and firmware pieces.
class CompressUtil {
public:
    // The largest compressed piece: enough for any 2048-byte input.
    static constexpr std::size_t kCompressBufferSize = 3072;

    // Inflates into a buffer of exactly `expectedSize`; data that inflates to more fails ("buf error").
    static CompressResult uncompress(ByteSpan bytes, std::uint16_t expectedSize);
    // The same into `out`, whose buffer is reused; `out` holds the inflated bytes when no error.
    static std::optional<CompressError> uncompressInto(ByteSpan bytes, std::uint16_t expectedSize, Bytes& out);
    static CompressResult compress(ByteSpan bytes);
    static std::optional<CompressError> error(int zlibStatus);
};

} // namespace quorvel::pen
