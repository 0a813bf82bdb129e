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

} // namespace quorvel::platform
