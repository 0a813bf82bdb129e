#pragma once

#include <filesystem>

namespace quorvel::platform {

// The program's data folder, created on first use, mode 0700. Qt puts the organisation's name
// before the program's, and both are "Quorvel": ~/.local/share/Quorvel/Quorvel.
std::filesystem::path appDataDirectory();
std::filesystem::path downloadsDirectory();
// The program's cache folder (~/.cache/Quorvel/Quorvel, for the same reason), created on first use.
std::filesystem::path cacheDirectory();

} // namespace quorvel::platform
