/*
 * Rejects a name that is empty, starts with '.', exceeds 255 bytes, or holds a control byte, DEL
 * or a character reserved on common file systems.
 */
#include "platform/LeafName.h"

#include <algorithm>

namespace quorvel::platform {

bool isSafeLeafName(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name.front() == '.')
        return false;
    return std::none_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F || std::string_view("/\\<>:\"|?*").find(c) != std::string_view::npos;
    });
}

} // namespace quorvel::platform
