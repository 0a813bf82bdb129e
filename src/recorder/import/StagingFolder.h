#pragma once

#include "platform/FileDescriptor.h"

#include <QTemporaryDir>

#include <filesystem>
#include <string>

namespace quorvel::recorder {

// The private folder below the user's cache folder that one import copies the device's pen-data files
// into: "tavo-import-XXXXXX", mode 0700, removed when it goes. It holds a lock on itself while it
// lives, so a later import tells it from the folder of a run that was killed.
class StagingFolder {
public:
    // Removes the stale staging folders below `parent` first, then makes its own.
    explicit StagingFolder(const std::filesystem::path& parent);

    bool isValid() const { return folder_.isValid(); }
    std::filesystem::path path() const { return folder_.path().toStdString(); }
    std::string errorString() const { return folder_.errorString().toStdString(); }

private:
    QTemporaryDir folder_;
    platform::FileDescriptor lock_;
};

// Removes the staging folders below `parent` that no living import holds, whatever they contain; links
// and anything not named like a staging folder stay. Answers how many went.
int removeStaleStagingFolders(const std::filesystem::path& parent);

} // namespace quorvel::recorder
