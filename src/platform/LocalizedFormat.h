#pragma once

#include <string>
#include <string_view>

namespace quorvel::platform {

// A localised format with one argument: the first "%d", "%i", "%ld", "%lld", "%@", "%1" (or its "%1$d"
// forms) takes the argument, later ones are dropped, and "%%" is a percent sign. Formats never reach
// printf: a translation with a stray conversion must not read arguments that are not there.
std::string formatWithText(std::string_view format, std::string_view text);
std::string formatWithInteger(std::string_view format, long long value);

} // namespace quorvel::platform
