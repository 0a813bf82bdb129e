#pragma once

#include <filesystem>
#include <map>
#include <string>

namespace quorvel::recorder {

// The m4a files the account's recording folder holds, by the start their names give: the folder's own
// visible, non-empty files named as the program names a converted recording. An m4a only ever gets
// such a name once it is whole, so each of these stands for a recording imported before. Of two with
// one start, the first in byte order. Blocking: the import queue asks.
using HeldRecordings = std::map<std::string, std::string>;
HeldRecordings heldRecordingsByStart(const std::filesystem::path& folder);

} // namespace quorvel::recorder
