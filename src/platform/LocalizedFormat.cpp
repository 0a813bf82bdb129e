/*
 * Expands a localised format by hand. formatWithText copies the format through and turns "%%" into
 * one percent sign. It replaces the first recognised conversion with the text and swallows every
 * later one. formatWithInteger turns the number into text and hands it on.
 */
#include "platform/LocalizedFormat.h"

#include <array>

namespace quorvel::platform {

std::string formatWithText(std::string_view format, std::string_view text)
{
    // Longer conversions come before their prefixes, because the first match wins. Example: "%lld"
    // matches "lld" before "ld" or "d", and "%1$d" is never read as "%1" followed by "$d".
    static constexpr std::array<std::string_view, 11> conversions{"1$lld", "1$ld", "1$d", "1$i", "1$@", "lld",
                                                                    "ld", "d", "i", "@", "1"};
    std::string out;
    out.reserve(format.size() + text.size());
    bool substituted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
        // A '%' as the last character has nothing after it, so it is copied as is.
        if (format[i] != '%' || i + 1 == format.size()) {
            out.push_back(format[i]);
            continue;
        }
        const std::string_view rest = format.substr(i + 1);
        if (rest.front() == '%') {
            out.push_back('%');
            ++i;
            continue;
        }
        bool matched = false;
        for (std::string_view conversion : conversions) {
            if (rest.starts_with(conversion)) {
                if (!substituted)
                    out += text;
                substituted = true;
                // This skips the conversion's letters; the loop's own ++i skips the '%'.
                i += conversion.size();
                matched = true;
                break;
            }
        }
        // An unknown conversion such as "%s" keeps its percent sign, and the next turns copy its
        // letters.
        if (!matched)
            out.push_back('%');
    }
    return out;
}

std::string formatWithInteger(std::string_view format, long long value)
{
    return formatWithText(format, std::to_string(value));
}

} // namespace quorvel::platform
