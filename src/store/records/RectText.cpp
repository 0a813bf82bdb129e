#include "store/records/RectText.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace quorvel::store {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The shortest text that reads back as the same value, never in exponent form. A value that is
// exactly a float (coordinates are) is written as that float, so 9.8f gives "9.8" and reads
// back as the same float.
void appendNumber(std::string& out, double value)
{
    if (value == 0)
        value = 0;  // no "-0"
    char buffer[400];
    const float narrow = static_cast<float>(value);
    const auto result = static_cast<double>(narrow) == value
        ? std::to_chars(buffer, buffer + sizeof buffer, narrow, std::chars_format::fixed)
        : std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    out.append(buffer, result.ptr);
}

// Reads a number at text[begin, end) that starts with a sign, a digit or a point; answers the
// value and where it stopped, or nothing.
std::optional<double> readNumberAt(std::string_view text, std::size_t& position)
{
    std::size_t start = position;
    bool negative = false;
    if (text[start] == '+' || text[start] == '-') {
        negative = text[start] == '-';
        ++start;
    }
    // from_chars would also take "inf" and "nan": only digits or a point may follow the sign.
    if (start >= text.size() || !(isDigit(text[start]) || text[start] == '.'))
        return std::nullopt;
    double value = 0;
    const char* first = text.data() + start;
    const auto [end, error] = std::from_chars(first, text.data() + text.size(), value, std::chars_format::general);
    if (error == std::errc::invalid_argument)
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Too large reads as infinity, too small as zero, as strtod would.
        const std::string_view token(first, static_cast<std::size_t>(end - first));
        const auto exponent = token.find_first_of("eE");
        const bool tiny = exponent != std::string_view::npos && exponent + 1 < token.size() && token[exponent + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::infinity();
    }
    position = static_cast<std::size_t>(end - text.data());
    return negative ? -value : value;
}

} // namespace

std::string rectText(const Rect& rect)
{
    std::string text = "{{";
    appendNumber(text, rect.x);
    text += ", ";
    appendNumber(text, rect.y);
    text += "}, {";
    appendNumber(text, rect.width);
    text += ", ";
    appendNumber(text, rect.height);
    text += "}}";
    return text;
}

Rect rectFromText(std::string_view text)
{
    double numbers[4] = {0, 0, 0, 0};
    int found = 0;
    std::size_t position = 0;
    while (position < text.size() && found < 4) {
        if (auto number = readNumberAt(text, position))
            numbers[found++] = *number;
        else
            ++position;
    }
    return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

std::optional<double> readDecimal(std::string_view text)
{
    if (text.empty())
        return std::nullopt;
    std::size_t position = 0;
    auto number = readNumberAt(text, position);
    if (!number || position != text.size())
        return std::nullopt;
    return number;
}

} // namespace quorvel::store
