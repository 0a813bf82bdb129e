#include "platform/Paths.h"

#include "platform/Trace.h"

#include <QStandardPaths>

namespace quorvel::platform {
namespace {
std::filesystem::path ensured(QStandardPaths::StandardLocation location)
{
    const std::filesystem::path path = QStandardPaths::writableLocation(location).toStdString();
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (error)
        trace("cannot create", path.string(), ":", error.message());
    return path;
}
} // namespace

std::filesystem::path appDataDirectory()
{
    return ensured(QStandardPaths::AppDataLocation);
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
