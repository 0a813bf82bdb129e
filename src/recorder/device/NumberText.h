#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel::recorder {

// The decimal texts that the device's records keep their times in.
std::string decimalText(std::int64_t value);
// A text read as a decimal floating-point number; a text that is no number counts as 0.
double numberOf(std::string_view text);
// "%.f": no decimals, a half going to the even neighbour.
std::string roundedText(double value);

} // namespace quorvel::recorder
