#pragma once

#include "store/records/Rect.h"

#include <optional>
#include <string>
#include <string_view>

namespace quorvel::store {

// "{{x, y}, {width, height}}", each number in plain decimal notation, whole numbers without a
// decimal point: {{9.5, 0}, {31, 12.25}}.
std::string rectText(const Rect& rect);

// The first four numbers of the text, in order, as x, y, width and height; missing ones are 0.
Rect rectFromText(std::string_view text);

// The whole text as a decimal number (optional sign, digits, optional fraction and exponent,
// nothing around it); nothing when it does not read in full.
std::optional<double> readDecimal(std::string_view text);

} // namespace quorvel::store
