#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace quorvel::platform {

// The first bytes of a file, and whether the file ends within them.
struct FilePrefix {
    std::string bytes;
    bool complete = true;
};

// Reads at most `limit` bytes of a plain file. The file is opened without blocking and anything but
// a plain file is refused, so a pipe or a device in its place cannot hold the caller up. None, with
// the reason in `error`, when it cannot be read.
std::optional<FilePrefix> readPlainFilePrefix(const std::filesystem::path& file, std::size_t limit, std::string& error);

} // namespace quorvel::platform
