#include "recorder/import/StagingFolder.h"

#include "platform/FolderLock.h"
#include "platform/Trace.h"

#include <QDir>

#include <cerrno>
#include <cstring>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::recorder {
namespace {

constexpr std::string_view stagingPrefix = "tavo-import-";

// The folder itself, opened without following a link; -1 when it is none.
int openFolder(const fs::path& folder)
{
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A lock on the parent folder is held around every sweep and around every new folder's making and
// locking, in this process and any other: a sweep never meets a folder that is made but not yet
// locked. The folder itself takes the lock, so nothing is left behind in it. -1 with errno set when
// it cannot be taken.
int lockParent(const fs::path& parent)
{
    QDir().mkpath(QString::fromStdString(parent.string()));
    const int fd = platform::lockFolder(parent, LOCK_EX);
    if (fd < 0) {
        const int error = errno;
        trace("cannot lock the staging parent:", parent.string(), std::strerror(error));
        errno = error;
    }
    return fd;
}

int sweepLocked(const fs::path& parent)
{
    std::error_code error;
    int removed = 0;
    for (fs::directory_iterator entry(parent, error), end; !error && entry != end; entry.increment(error)) {
        const fs::path folder = entry->path();
        if (!folder.filename().string().starts_with(stagingPrefix))
            continue;
        const platform::FileDescriptor held(openFolder(folder));
        if (!held.valid() || ::flock(held.get(), LOCK_EX | LOCK_NB) != 0)
            continue;  // a link, a file, or the folder of an import that is running
        // An import that ended removes its folder before it lets go of the lock: the one locked here
        // may be gone, and its name is then nobody's to remove.
        struct stat locked {}, named {};
        if (::fstat(held.get(), &locked) != 0 || ::lstat(folder.c_str(), &named) != 0
            || locked.st_ino != named.st_ino || locked.st_dev != named.st_dev)
            continue;
        // remove_all removes the links inside, never what they point to.
        std::error_code removeError;
        fs::remove_all(folder, removeError);
        if (removeError) {
            trace("cannot remove a stale staging folder:", folder.string(), removeError.message());
            continue;
        }
        trace("stale staging folder removed:", folder.string());
        ++removed;
    }
    return removed;
}

} // namespace

StagingFolder::StagingFolder(const fs::path& parent)
{
    const platform::FileDescriptor parentLock(lockParent(parent));
    if (!parentLock.valid()) {
        error_ = errno;
        return;
    }
    // The stale folders go before a new one is made: nothing else ever removes them.
    sweepLocked(parent);
    // QTemporaryDir makes it 0700.
    folder_ = std::make_unique<QTemporaryDir>(
        QString::fromStdString((parent / (std::string(stagingPrefix) + "XXXXXX")).string()));
    if (!folder_->isValid()) {
        error_ = errno != 0 ? errno : EIO;
        trace("cannot create the staging folder:", folder_->errorString().toStdString());
        return;
    }
    // A lock on an open folder lasts until it is closed, and a second open of the same folder, in this
    // process or another, cannot take it.
    platform::FileDescriptor folderLock(openFolder(path()));
    if (folderLock.valid() && ::flock(folderLock.get(), LOCK_EX | LOCK_NB) == 0) {
        lock_.emplace(folderLock.release());
        return;
    }
    error_ = errno;
    trace("cannot lock the staging folder:", path().string(), std::strerror(error_));
    folder_.reset();  // unlocked, it is no import's: it goes now
}

fs::path StagingFolder::path() const
{
    return folder_ ? fs::path(folder_->path().toStdString()) : fs::path();
}

int removeStaleStagingFolders(const fs::path& parent)
{
    const platform::FileDescriptor parentLock(lockParent(parent));
    return parentLock.valid() ? sweepLocked(parent) : -1;
}

} // namespace quorvel::recorder
