/*
 * Names the file system mounted at a folder. QStorageInfo gives the device; uuidOfDevice looks in
 * /dev/disk/by-uuid for a link that resolves to the same node and answers "uuid:" with the link's
 * name. Without one, the device, type, total bytes and label are joined instead.
 */
#include "store/files/VolumeIdentity.h"

#include <QStorageInfo>

#include <system_error>

namespace fs = std::filesystem;

namespace quorvel::store {
namespace {
std::optional<std::string> uuidOfDevice(const fs::path& device)
{
    std::error_code error;
    // Resolving links first lets a device given through a link match the node the UUID links
    // resolve to.
    const fs::path node = fs::canonical(device, error);
    if (error)
        return std::nullopt;
    fs::directory_iterator links("/dev/disk/by-uuid", error);
    for (; !error && links != fs::directory_iterator(); links.increment(error)) {
        std::error_code linkError;
        // A link that cannot be resolved is passed over, and the search goes on.
        if (fs::canonical(links->path(), linkError) == node && !linkError)
            return links->path().filename().string();
    }
    return std::nullopt;
}
} // namespace

std::optional<std::string> volumeIdentity(const fs::path& folder)
{
    std::error_code error;
    // A missing folder or one that is not a directory answers none before the mount is looked up.
    if (!fs::is_directory(folder, error))
        return std::nullopt;
    const QStorageInfo storage(QString::fromStdString(folder.string()));
    if (!storage.isValid() || !storage.isReady())
        return std::nullopt;
    const std::string device = storage.device().toStdString();
    if (const auto uuid = uuidOfDevice(device))
        return "uuid:" + *uuid;
    return "device:" + device + ";type:" + storage.fileSystemType().toStdString() +
           ";bytes:" + std::to_string(storage.bytesTotal()) + ";name:" + storage.name().toStdString();
}

} // namespace quorvel::store
