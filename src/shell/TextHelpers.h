#pragma once

#include "platform/LocalizedFormat.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::shell {

// The JSON value a text holds (object, array or scalar); none for a text that is not UTF-8 or not
// JSON. Depth is no danger: the parser and the value's destruction do not recurse.
std::optional<nlohmann::json> toJSON(std::string_view text);

// The characters (code points of a UTF-8 text) from `start` up to start + length, the end cut back to
// the end of the text; a start beyond the end gives an empty text.
std::string substring(std::string_view text, std::size_t start, std::size_t length);

// A localised format with one text argument in its "%@" (see platform::formatWithText).
using platform::formatWithText;

} // namespace quorvel::shell
