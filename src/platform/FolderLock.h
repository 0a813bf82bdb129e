#pragma once

#include <filesystem>

namespace quorvel::platform {

// Takes flock(2) `operation` (LOCK_SH or LOCK_EX, with LOCK_NB or not) on a folder itself and answers
// the descriptor that holds it until it is closed, or -1 with errno set when the folder cannot be
// opened or locked. A lock on the folder leaves nothing behind in it, and a second open of the same
// folder, in this process or another, meets it.
int lockFolder(const std::filesystem::path& folder, int operation);

} // namespace quorvel::platform
