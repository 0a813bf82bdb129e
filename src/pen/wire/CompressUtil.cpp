/*
 * Wraps zlib's one-shot uncompress and compress for byte spans and turns any status other than
 * Z_OK into a CompressError.
 */
#include "pen/wire/CompressUtil.h"

#include <zlib.h>

namespace quorvel::pen {

// Every status other than Z_OK, Z_STREAM_END included, becomes an error with code -1, the raw zlib
// status and a short text.
std::optional<CompressError> CompressUtil::error(int zlibStatus)
{
    const char* text = nullptr;
    switch (zlibStatus) {
    case Z_OK: return std::nullopt;
    case Z_STREAM_END: text = "stream end"; break;
    case Z_NEED_DICT: text = "need dict"; break;
    case Z_ERRNO: text = "errno"; break;
    case Z_STREAM_ERROR: text = "stream error"; break;
    case Z_DATA_ERROR: text = "data error"; break;
    case Z_MEM_ERROR: text = "mem error"; break;
    case Z_BUF_ERROR: text = "buf error"; break;
    case Z_VERSION_ERROR: text = "version error"; break;
    default: text = "undefined error"; break;
    }
    return CompressError{-1, zlibStatus, text};
}

CompressResult CompressUtil::uncompress(ByteSpan bytes, std::uint16_t expectedSize)
{
    CompressResult result;
    result.error = uncompressInto(bytes, expectedSize, result.data);
    // On failure the data is cleared, so a caller never sees partly inflated bytes.
    if (result.error)
        result.data.clear();
    return result;
}

std::optional<CompressError> CompressUtil::uncompressInto(ByteSpan bytes, std::uint16_t expectedSize, Bytes& out)
{
    // The buffer is sized to expectedSize first. zlib reports Z_BUF_ERROR if the data inflates to
    // more, and on success the buffer shrinks to the length zlib actually wrote.
    out.resize(expectedSize);
    uLongf outLength = expectedSize;
    // zlib wants a non-null buffer even for no bytes.
    static Bytef empty = 0;
    const int status = ::uncompress(out.empty() ? &empty : out.data(), &outLength,
                                    bytes.empty() ? &empty : bytes.data(), static_cast<uLong>(bytes.size()));
    if (status != Z_OK)
        return error(status);
    out.resize(outLength);
    return std::nullopt;
}

CompressResult CompressUtil::compress(ByteSpan bytes)
{
    // Output is capped at kCompressBufferSize: any input whose deflated form needs more than 3072
    // bytes fails with a buf error.
    Bytes out(kCompressBufferSize);
    uLongf outLength = kCompressBufferSize;
    static Bytef empty = 0;
    const int status = ::compress(out.data(), &outLength, bytes.empty() ? &empty : bytes.data(),
                                  static_cast<uLong>(bytes.size()));
    if (status != Z_OK)
        return {{}, error(status)};
    out.resize(outLength);
    return {std::move(out), std::nullopt};
}

} // namespace quorvel::pen
