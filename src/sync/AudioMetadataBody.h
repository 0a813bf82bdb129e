#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace quorvel::sync {

// A recording's end in milliseconds since 1970: the start its name begins with (the first non-empty
// part before a "_", read as a decimal number; 0 when it is none) plus its running time, truncated
// toward zero. A whole start is added in 64-bit integers, so no digit of it is lost. None for a
// running time of 0 or less, and for an end that is not finite or lies beyond 64 bits.
std::optional<std::int64_t> recordingEndTime(std::string_view fileName, std::int64_t durationMicroseconds);

// The metadata update's body, a compact JSON object of three texts: "endTime" in decimal digits,
// "pages" the compact JSON array text of the page keys in order (one empty key when there is none)
// and "contentType" saying whether strokes link to the recording. None when a key is no UTF-8 text.
std::optional<std::string> audioMetadataBody(std::int64_t endTime, const std::set<std::string>& pages);

} // namespace quorvel::sync
