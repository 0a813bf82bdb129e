/*
 * Turns the system's mounts into recording-device volume records, and converts a folder to and
 * from its URL text. systemMountedVolumes snapshots QStorageInfo. tavoStorageInfoListFrom keeps
 * the mounts that isTavoVolume accepts and builds ZorStorageInfoData for each, failing the whole
 * list on one mount without sizes. folderUrl and urlText give a folder one fully encoded,
 * slash-ended text, and folderPath reads such a text back into a path without the slash.
 */
#include "store/files/TavoVolumes.h"

#include "platform/Trace.h"

#include <QDir>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace quorvel::store {
namespace {
std::optional<std::int64_t> byteCount(qint64 bytes)
{
    // Qt reports a size it cannot give as a negative count; that becomes none.
    return bytes >= 0 ? std::optional<std::int64_t>(bytes) : std::nullopt;
}
} // namespace

std::vector<MountedVolume> systemMountedVolumes()
{
    std::vector<MountedVolume> mounts;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes()) {
        // Sizes are read only from valid, ready volumes; the others are listed with none.
        const bool readable = storage.isValid() && storage.isReady();
        mounts.push_back({storage.rootPath(), readable, readable ? byteCount(storage.bytesTotal()) : std::nullopt,
                          readable ? byteCount(storage.bytesAvailable()) : std::nullopt});
    }
    return mounts;
}

std::optional<std::vector<ZorStorageInfoData>> tavoStorageInfoListFrom(const std::vector<MountedVolume>& mounts)
{
    std::vector<ZorStorageInfoData> volumes;
    for (const MountedVolume& mount : mounts) {
        if (!isTavoVolume(mount))
            continue;
        // One unreadable device volume fails the whole list instead of being skipped.
        if (!mount.readable || !mount.totalSize || !mount.freeSize) {
            platform::trace("Error in attributesOfFileSystem: " + mount.rootPath.toStdString() +
                            (mount.readable ? " gives no size" : " cannot be read"));
            return std::nullopt;
        }
        // cleanPath drops the trailing slash so fileName gives the last folder, e.g. "/media/x/"
        // gives "x".
        volumes.push_back({QFileInfo(QDir::cleanPath(mount.rootPath)).fileName(),
                           urlText(folderUrl(mount.rootPath.toStdString())), static_cast<double>(*mount.totalSize),
                           static_cast<double>(*mount.freeSize)});
    }
    // No matching mount gives none, the same answer as a failure.
    if (volumes.empty())
        return std::nullopt;
    return volumes;
}

bool isTavoVolume(const MountedVolume& mount)
{
    return mount.rootPath.contains(QLatin1String(tavoModelCode));
}

bool isTavoVolumeMountedFrom(const std::vector<MountedVolume>& mounts)
{
    return std::any_of(mounts.begin(), mounts.end(), isTavoVolume);
}

QUrl folderUrl(const std::filesystem::path& folder)
{
    // lexically_normal folds "a/./b" and "a//b" and keeps a trailing slash. The slash added below
    // makes "/m/x" and "/m/x/" one URL.
    QString path = QString::fromStdString(folder.lexically_normal().string());
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return QUrl::fromLocalFile(path);
}

QString urlText(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

std::filesystem::path folderPath(const QString& urlText)
{
    const QUrl url(urlText);
    // Any other scheme gives an empty path.
    if (!url.isLocalFile())
        return {};
    std::filesystem::path folder = std::filesystem::path(url.toLocalFile().toStdString()).lexically_normal();
    if (!folder.has_filename() && folder.has_parent_path())
        folder = folder.parent_path();  // "/media/KTR-M700/" names "/media/KTR-M700"
    return folder;
}

} // namespace quorvel::store
