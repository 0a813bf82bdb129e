/*
 * Converts between 64-bit integers or doubles and decimal texts with std::to_chars and
 * std::from_chars, which ignore the locale.
 */
#include "recorder/device/NumberText.h"

#include <charconv>

namespace quorvel::recorder {

std::string decimalText(std::int64_t value)
{
    char buffer[24];
    // The 24 bytes hold the longest value, the 20 characters of the most negative int64.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

double numberOf(std::string_view text)
{
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Only a text that is wholly a number counts: "12x", "" or an out-of-range value give 0.
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

std::string roundedText(double value)
{
    // 309 digits for the largest double, a sign, and room to spare.
    char buffer[320];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 0);
    // Zero decimals: 1250.4 gives "1250".
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

} // namespace quorvel::recorder
