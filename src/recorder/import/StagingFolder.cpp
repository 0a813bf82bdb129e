#include "recorder/import/StagingFolder.h"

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

// The stale folders go before a new one is made: nothing else ever removes them.
QString sweptTemplate(const fs::path& parent)
{
    removeStaleStagingFolders(parent);
    QDir().mkpath(QString::fromStdString(parent.string()));
    return QString::fromStdString((parent / (std::string(stagingPrefix) + "XXXXXX")).string());
}

// The folder itself, opened without following a link; -1 when it is none.
int openFolder(const fs::path& folder)
{
    return ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

// A lock on an open folder lasts until it is closed, and a second open of the same folder, in this
// process or another, cannot take it.
int lockedFolder(const QTemporaryDir& folder)
{
    if (!folder.isValid())
        return -1;
    const fs::path path = folder.path().toStdString();
    const int fd = openFolder(path);
    if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0)
        trace("cannot lock the staging folder:", path.string(), std::strerror(errno));
    return fd;
}

} // namespace

StagingFolder::StagingFolder(const fs::path& parent)
    : folder_(sweptTemplate(parent))  // QTemporaryDir makes it 0700
    , lock_(lockedFolder(folder_))
{
    if (!folder_.isValid())
        trace("cannot create the staging folder:", errorString());
}

int removeStaleStagingFolders(const fs::path& parent)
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

} // namespace quorvel::recorder
