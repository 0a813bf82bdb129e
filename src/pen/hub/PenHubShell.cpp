/*
 * Puts one integer into a localised format string for the hub's messages, reading printf-style and
 * "%@" conversions.
 */
#include "pen/hub/PenHubShell.h"

#include <array>

namespace quorvel::pen {

// Only the first integer conversion gets the value and later ones are dropped; "%%" gives "%", and
// a trailing or unknown "%" is kept. Example: "%1$d of %d" with 5 gives "5 of ".
std::string formatWithInteger(std::string_view format, long long value)
{
    // The positional forms come before the bare "1", which would otherwise match their first
    // character and leave "$d" in the text.
    static constexpr std::array<std::string_view, 11> conversions{"1$lld", "1$ld", "1$d", "1$i", "1$@", "lld",
                                                                    "ld", "d", "i", "@", "1"};
    std::string out;
    out.reserve(format.size() + 8);
    bool substituted = false;
    for (std::size_t i = 0; i < format.size(); ++i) {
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
                    out += std::to_string(value);
                substituted = true;
                i += conversion.size();
                matched = true;
                break;
            }
        }
        if (!matched)
            out.push_back('%');
    }
    return out;
}

} // namespace quorvel::pen
