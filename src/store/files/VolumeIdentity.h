#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quorvel::store {

// What tells one file system from another mounted at the same place: its UUID when the system
// knows one, else its device, type, size and label. None when the folder cannot be read.
std::optional<std::string> volumeIdentity(const std::filesystem::path& folder);

} // namespace quorvel::store
