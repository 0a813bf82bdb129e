#pragma once

#include <string_view>

namespace quorvel::platform {

// A name that stays one entry inside the folder it is put in, on any file system the user may copy
// it to: not empty, ".", ".." or hidden (leading '.'), without '/', '\', NUL or another control
// character, without any of <>:"|?*, at most 255 bytes.
bool isSafeLeafName(std::string_view name);

} // namespace quorvel::platform
