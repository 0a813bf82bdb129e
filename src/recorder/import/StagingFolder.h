#pragma once

#include "platform/FileDescriptor.h"

#include <QTemporaryDir>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace quorvel::recorder {

// The private folder below the user's cache folder that one import copies the device's pen-data files
// into: "tavo-import-XXXXXX", mode 0700, removed when it goes. It holds a lock on itself while it
// lives, so a later import tells it from the folder of a run that was killed.
class StagingFolder {
public:
    // Removes the stale staging folders below `parent` first, then makes its own. Both happen under a
    // lock on `parent`, so no sweep meets the folder before its own lock is taken.
    explicit StagingFolder(const std::filesystem::path& parent);

    // Made and locked: an import can use it.
    bool isValid() const { return lock_.has_value(); }
    std::filesystem::path path() const;
    // The errno of what failed; 0 when it is valid.
    int error() const { return error_; }

private:
    std::optional<platform::FileDescriptor> lock_;  // only once the folder is locked; closed last
    std::unique_ptr<QTemporaryDir> folder_;
    int error_ = 0;
};

// Removes the staging folders below `parent` that no living import holds, whatever they contain; links
// and anything not named like a staging folder stay. Answers how many went, or -1 when the lock on
// `parent` cannot be taken (nothing is removed then).
int removeStaleStagingFolders(const std::filesystem::path& parent);

} // namespace quorvel::recorder
