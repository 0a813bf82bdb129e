/*
 * Parses a signed decimal integer strictly: the sign and digit check rejects spaces, empty text
 * and a lone sign before from_chars runs.
 */
#include "sync/core/WholeNumber.h"

#include <algorithm>
#include <charconv>

namespace quorvel::sync {

std::optional<std::int64_t> readWholeNumber(std::string_view text)
{
    const bool signed_ = !text.empty() && (text.front() == '+' || text.front() == '-');
    const std::string_view digits = signed_ ? text.substr(1) : text;
    if (digits.empty() || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    // from_chars takes a minus sign but no plus.
    const std::string_view number = text.front() == '-' ? text : digits;
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
    // Out-of-range values fail here: "9223372036854775808" gives nullopt, while
    // "-9223372036854775808" parses.
    if (error != std::errc{} || end != number.data() + number.size())
        return std::nullopt;
    return value;
}

} // namespace quorvel::sync
