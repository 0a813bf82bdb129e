/*
 * Sweeps the hidden temporaries that killed conversions left in the recording folder. It takes an
 * exclusive, non-blocking lock on the folder, so it runs only while no exporter holds its shared
 * one.
 */
#include "recorder/import/RecordingTemporaries.h"

#include "platform/ExclusiveTempFile.h"
#include "platform/FileDescriptor.h"
#include "platform/FolderLock.h"
#include "platform/Trace.h"
#include "sync/core/RecordingFileName.h"

#include <cerrno>

#include <sys/file.h>

namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::recorder {

int removeLeftoverRecordingTemporaries(const fs::path& folder)
{
    const platform::FileDescriptor sweeping(platform::lockFolder(folder, LOCK_EX | LOCK_NB));
    // A lock held elsewhere answers -1; any other failure, such as a folder not made yet, answers
    // 0.
    if (!sweeping.valid())
        return errno == EWOULDBLOCK ? -1 : 0;  // a folder not made yet holds nothing
    int removed = 0;
    std::error_code error;
    // An iteration error ends the loop quietly, and the count so far is returned.
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const auto target = platform::targetOfTemporaryName(entry->path().filename().string());
        std::error_code statusError;
        // Only regular files, not links, whose temporary name maps to a recording's file name are
        // taken. A removal that fails is neither counted nor retried.
        if (!target || !sync::isRecordingFileName(*target)
            || entry->symlink_status(statusError).type() != fs::file_type::regular)
            continue;
        std::error_code removeError;
        if (fs::remove(entry->path(), removeError)) {
            trace("leftover temporary removed:", entry->path().string());
            ++removed;
        }
    }
    return removed;
}

} // namespace quorvel::recorder
