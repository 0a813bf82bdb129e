/*
 * Checks that a folder URL's System/ver.txt is a plain file holding at least one byte.
 * StoreTavoAccess answers volume, storage and bookmark questions by passing them to the storage
 * and bookmark objects it holds.
 */
#include "views/TavoAccess.h"

#include "platform/FileDescriptor.h"
#include "platform/Trace.h"
#include "store/files/BookmarkManager.h"

#include <QDir>

#include <array>
#include <cerrno>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::views {
namespace {
using platform::trace;

constexpr std::size_t kVersionFileLimit = 4096;

void traceReadFailure(const std::string& file, const std::string& error)
{
    trace("QAVC Failed reading from URL: " + file, error);
}
} // namespace

bool isTavoVersionFileReadable(const QString& path)
{
    // Strict parsing rejects a malformed URL outright; only a file URL names a local folder to
    // look in.
    const QUrl root(path, QUrl::StrictMode);
    if (!root.isValid() || !root.isLocalFile()) {
        trace("QAVC Failed reading from URL: " + path.toStdString(), "not a folder URL");
        return false;
    }
    const std::string file = QDir(root.toLocalFile()).filePath(QStringLiteral("System/ver.txt")).toStdString();
    // Non-blocking, so that a pipe in the file's place answers at once instead of waiting for a writer.
    const platform::FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0) {
        traceReadFailure(file, std::strerror(errno));
        return false;
    }
    // A directory, device or pipe gets through open and fstat but is refused here.
    if (!S_ISREG(status.st_mode)) {
        traceReadFailure(file, "not a plain file");
        return false;
    }
    std::array<char, kVersionFileLimit> buffer{};
    std::size_t filled = 0;
    // At most the first 4096 bytes are read, and a longer file still counts as readable; a read
    // interrupted by a signal is retried.
    while (filled < buffer.size()) {
        const ssize_t got = ::read(fd.get(), buffer.data() + filled, buffer.size() - filled);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            traceReadFailure(file, std::strerror(errno));
            return false;
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    const std::string text(buffer.data(), filled);
    trace(text);
    // An empty file gives false even though it opened and was read without error.
    return !text.empty();
}

bool StoreTavoAccess::isTavoVolumeMounted() const
{
    return storage_.isTavoVolumeMounted();
}

std::optional<store::ZorStorageInfoData> StoreTavoAccess::firstTavoStorage() const
{
    const auto volumes = storage_.tavoStorageInfoList();
    // A missing list and an empty one both mean no storage.
    if (!volumes || volumes->empty())
        return std::nullopt;
    return volumes->front();
}

bool StoreTavoAccess::isBookmarkExist(const QString& path) const
{
    return bookmarks_.isBookmarkExist(path);
}

bool StoreTavoAccess::isTavoVersionFileReadable(const QString& path) const
{
    return views::isTavoVersionFileReadable(path);
}

} // namespace quorvel::views
