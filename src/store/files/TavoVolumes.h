#pragma once

#include <QString>
#include <QUrl>

#include <filesystem>
#include <optional>
#include <vector>

namespace quorvel::store {

// One mounted recording-device volume; filePath is the text of its folder URL ("file:///…/").
struct ZorStorageInfoData {
    QString filePath;
};

// The recording-device subsystem's list of mounted device volumes, as the store needs it.
class TavoStorageSource {
public:
    virtual ~TavoStorageSource() = default;
    // None when no device volume is mounted or one of them cannot be read.
    virtual std::optional<std::vector<ZorStorageInfoData>> tavoStorageInfoList() const = 0;
};

// A mount as the system reports it.
struct MountedVolume {
    QString rootPath;
    bool readable = false;
};

// Device volumes among the mounts: those whose path holds the device's model code.
std::optional<std::vector<ZorStorageInfoData>> tavoStorageInfoListFrom(const std::vector<MountedVolume>& mounts);

// The device volumes among the system's current mounts.
class MountedTavoVolumes final : public TavoStorageSource {
public:
    std::optional<std::vector<ZorStorageInfoData>> tavoStorageInfoList() const override;
};

// The URL of a folder, always ending in "/", so that one folder has one URL text.
QUrl folderUrl(const std::filesystem::path& folder);
QString urlText(const QUrl& url);

} // namespace quorvel::store
