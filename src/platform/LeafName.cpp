#include "platform/LeafName.h"

namespace quorvel::platform {

bool isSafeLeafName(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name.front() == '.')
        return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

} // namespace quorvel::platform
