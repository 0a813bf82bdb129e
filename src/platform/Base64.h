#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace quorvel::platform {

// Standard Base64 read strictly: only the 64 alphabet characters, '=' only as one or two final
// padding characters, and a length that is a multiple of 4. Line breaks, spaces, a data-URL header
// or the URL-safe alphabet give none; Qt's decoder would quietly skip or accept them.
// The empty text decodes to no bytes.
std::optional<std::vector<std::uint8_t>> decodeBase64Strict(std::string_view text);

// The number of bytes a text of that form decodes to; none when its length or padding is not of it
// (the characters themselves are checked only by decoding).
std::optional<std::size_t> decodedBase64Size(std::string_view text);

// The same decoding into out, which has room for decodedBase64Size(text) bytes: answers whether the
// whole text was valid. On false, out holds nothing meaningful.
bool decodeBase64StrictInto(std::string_view text, std::uint8_t* out);

} // namespace quorvel::platform
