#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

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

// Writes every byte, past short writes and interruptions; false (errno set) when the file refuses.
bool writeAll(int fd, std::string_view contents);

} // namespace quorvel::platform
