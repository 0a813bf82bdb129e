#include "store/files/TavoVolumes.h"

#include <QStorageInfo>

namespace quorvel::store {

std::optional<std::vector<ZorStorageInfoData>> tavoStorageInfoListFrom(const std::vector<MountedVolume>& mounts)
{
    std::vector<ZorStorageInfoData> volumes;
    for (const MountedVolume& mount : mounts) {
        if (!mount.rootPath.contains(QLatin1String("KTR-M700")))
            continue;
        if (!mount.readable)
            return std::nullopt;
        volumes.push_back({urlText(folderUrl(mount.rootPath.toStdString()))});
    }
    if (volumes.empty())
        return std::nullopt;
    return volumes;
}

std::optional<std::vector<ZorStorageInfoData>> MountedTavoVolumes::tavoStorageInfoList() const
{
    std::vector<MountedVolume> mounts;
    for (const QStorageInfo& storage : QStorageInfo::mountedVolumes())
        mounts.push_back({storage.rootPath(), storage.isValid() && storage.isReady()});
    return tavoStorageInfoListFrom(mounts);
}

QUrl folderUrl(const std::filesystem::path& folder)
{
    QString path = QString::fromStdString(folder.lexically_normal().string());
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return QUrl::fromLocalFile(path);
}

QString urlText(const QUrl& url)
{
    return url.toString(QUrl::FullyEncoded);
}

} // namespace quorvel::store
