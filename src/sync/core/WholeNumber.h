#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvel::sync {

// An optional sign and decimal digits, nothing else, within 64 bits.
std::optional<std::int64_t> readWholeNumber(std::string_view text);

} // namespace quorvel::sync
