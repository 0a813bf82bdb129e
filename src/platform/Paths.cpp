/*
 * Resolves Qt's writable standard locations into filesystem paths and creates them. The data
 * folder goes through makePrivateDirectory. The downloads and cache folders go through ensured,
 * which only traces a failure.
 */
#include "platform/Paths.h"

#include "platform/PrivateFile.h"
#include "platform/Trace.h"

#include <QStandardPaths>

namespace quorvel::platform {
namespace {
std::filesystem::path ensured(QStandardPaths::StandardLocation location)
{
    const std::filesystem::path path = QStandardPaths::writableLocation(location).toStdString();
    std::error_code error;
    std::filesystem::create_directories(path, error);
    // The path is returned even when creation failed, so callers meet the problem on first use.
    if (error)
        trace("cannot create", path.string(), ":", error.message());
    return path;
}
} // namespace

std::filesystem::path appDataDirectory()
{
    // It holds the user's handwriting, settings and recordings: this user's alone.
    const std::filesystem::path path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation).toStdString();
    makePrivateDirectory(path);
    return path;
}

std::filesystem::path downloadsDirectory()
{
    return ensured(QStandardPaths::DownloadLocation);
}

std::filesystem::path cacheDirectory()
{
    return ensured(QStandardPaths::CacheLocation);
}

} // namespace quorvel::platform
