#pragma once

#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

namespace quorvel::bench {

// The process's resident memory from /proc/self/status, in KiB: "VmRSS:" now, "VmHWM:" its peak since
// the last reset; -1 when the field is missing. Unlike the allocation counter it also sees what Qt and
// the C libraries take from malloc.
inline long residentKiB(std::string_view field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with(field))
            return std::strtol(line.c_str() + field.size(), nullptr, 10);
    return -1;
}

// The resident peak starts again from what is resident now.
inline void resetPeakResident()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

} // namespace quorvel::bench
