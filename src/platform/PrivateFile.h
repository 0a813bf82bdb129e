#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::platform {

// Files that hold secrets or settings: readable by this user alone (mode 0600 from the moment they
// exist), never reached through a symbolic link, replaced whole so a crash leaves the old contents.

// Creates the file empty when missing and tightens an existing one to 0600. False for a symbolic
// link, something that is not a regular file, or an I/O failure.
bool makePrivateFile(const std::filesystem::path& path);

struct PrivateFileContents {
    std::optional<std::string> contents;  // none when missing or refused
    bool refused = false;                 // a symbolic link, not a regular file, or unreadable
};

// Tightens an existing file to 0600 and leaves a missing one missing (true). False for a symbolic link
// or something that is not a regular file.
bool tightenPrivateFileIfPresent(const std::filesystem::path& path);

// Creates the folder (and missing parents) when needed and makes it 0700, as an existing looser one
// becomes too. False, traced, when it cannot be made or changed.
bool makePrivateDirectory(const std::filesystem::path& path);

// Reads the whole file, tightening a looser mode to 0600 first.
PrivateFileContents readPrivateFile(const std::filesystem::path& path);

// Writes a 0600 file beside the target, flushes it to disk and renames it over the target.
// Refuses (false) when the target is a symbolic link.
bool writePrivateFile(const std::filesystem::path& path, std::string_view contents);

} // namespace quorvel::platform
