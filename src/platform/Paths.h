#pragma once

#include <filesystem>

namespace quorvel::platform {

// The program's data folder (~/.local/share/Quorvel), created on first use, mode 0700.
std::filesystem::path appDataDirectory();
std::filesystem::path downloadsDirectory();
// The program's cache folder (~/.cache/Quorvel), created on first use.
std::filesystem::path cacheDirectory();

} // namespace quorvel::platform
