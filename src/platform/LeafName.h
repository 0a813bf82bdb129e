#pragma once

#include <string_view>

namespace quorvel::platform {

// A name that stays one entry inside the folder it is put in: not empty, ".", ".." or hidden
// (leading '.'), without '/', '\' or NUL, at most 255 bytes.
bool isSafeLeafName(std::string_view name);

} // namespace quorvel::platform
