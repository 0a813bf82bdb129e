/*
 * Answers the recording-device questions: StoreTavoAccess forwards mount, volume and bookmark
 * queries to the store and the bookmark manager, and the free function checks that a volume's
 * System/ver.txt can be read and is not empty.
 */
#include "views/quickaccess/TavoAccess.h"

#include "platform/PlainFile.h"
#include "platform/Trace.h"
#include "store/files/BookmarkManager.h"

#include <QDir>

#include <string>

namespace quorvel::views {
namespace {
using platform::trace;

// At most this many bytes are read; any non-empty prefix is enough.
constexpr std::size_t kVersionFileLimit = 4096;

void traceReadFailure(const std::string& file, const std::string& error)
{
    trace("QAVC Failed reading from URL: " + file, error);
}
} // namespace

bool isTavoVersionFileReadable(const QString& path)
{
    // StrictMode rejects malformed URLs, and anything that is not a valid local-file URL is
    // refused before the disk is touched.
    const QUrl root(path, QUrl::StrictMode);
    if (!root.isValid() || !root.isLocalFile()) {
        trace("QAVC Failed reading from URL: " + path.toStdString(), "not a folder URL");
        return false;
    }
    const std::string file = QDir(root.toLocalFile()).filePath(QStringLiteral("System/ver.txt")).toStdString();
    std::string error;
    const auto prefix = platform::readPlainFilePrefix(file, kVersionFileLimit, error);
    if (!prefix) {
        traceReadFailure(file, error);
        return false;
    }
    trace(prefix->bytes);
    // A file that reads without error but is empty still returns false.
    return !prefix->bytes.empty();
}

bool StoreTavoAccess::isTavoVolumeMounted() const
{
    return storage_.isTavoVolumeMounted();
}

std::optional<store::ZorStorageInfoData> StoreTavoAccess::firstTavoStorage() const
{
    // Only the first volume is returned; a null or empty list gives nullopt.
    const auto volumes = storage_.tavoStorageInfoList();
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
