#pragma once

#include <filesystem>

namespace quorvel::recorder {

// Removes what conversions killed part-way left in the account's recording folder: the hidden
// temporaries named as the exporter names a recording's m4a while it writes it. Nothing else in the
// folder is touched, and nothing at all while an export writes there, in this process or another (it
// holds a shared lock on the folder). Answers how many went, or -1 when an export is writing.
// Blocking: the import queue asks.
int removeLeftoverRecordingTemporaries(const std::filesystem::path& folder);

} // namespace quorvel::recorder
