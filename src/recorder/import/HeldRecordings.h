#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quorvel::recorder {

// The m4a files the account's recording folder holds, by the start their names give: the folder's own
// visible, non-empty files named as the program names a converted recording, those of one start in
// byte order. An m4a only ever gets such a name once it is whole, so each of these may stand for a
// recording imported before; whether it does is for its running time to tell. Blocking: the import
// queue asks.
using HeldRecordings = std::map<std::string, std::vector<std::string>>;
HeldRecordings heldRecordingsByStart(const std::filesystem::path& folder);

} // namespace quorvel::recorder
