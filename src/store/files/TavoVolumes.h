#pragma once

#include <QString>
#include <QUrl>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

namespace quorvel::store {

// The recording device's model code: in the path of its volumes and the name of its firmware entry.
inline constexpr const char* tavoModelCode = "KTR-M700";

// One mounted recording-device volume, a snapshot taken when it was listed.
struct ZorStorageInfoData {
    QString deviceName{};  // the mount folder's name
    QString filePath{};    // the text of its folder URL ("file:///…/")
    double totalSize = 0;  // bytes of the file system
    double freeSize = 0;   // bytes free for the user
};

// The recording-device subsystem's questions about mounted device volumes, as the store needs them.
class TavoStorageSource {
public:
    virtual ~TavoStorageSource() = default;
    // None when no device volume is mounted or one of them cannot be read.
    virtual std::optional<std::vector<ZorStorageInfoData>> tavoStorageInfoList() const = 0;
    // Reads no sizes: true even when the list above is none.
    virtual bool isTavoVolumeMounted() const = 0;
};

// A mount as the system reports it. Sizes are none when the file system does not give them.
struct MountedVolume {
    QString rootPath;
    bool readable = false;
    std::optional<std::int64_t> totalSize;
    std::optional<std::int64_t> freeSize;
};

// The system's mounts, in its own order.
std::vector<MountedVolume> systemMountedVolumes();

// Device volumes among the mounts: those whose path holds the device's model code (case counts).
// One of them without readable sizes makes the whole list none.
std::optional<std::vector<ZorStorageInfoData>> tavoStorageInfoListFrom(const std::vector<MountedVolume>& mounts);
bool isTavoVolume(const MountedVolume& mount);
bool isTavoVolumeMountedFrom(const std::vector<MountedVolume>& mounts);

// The URL of a folder, always ending in "/", so that one folder has one URL text.
QUrl folderUrl(const std::filesystem::path& folder);
QString urlText(const QUrl& url);
// The folder a URL text such as ZorStorageInfoData's filePath names, without a trailing '/'; empty
// for a text that is not a local file's URL.
std::filesystem::path folderPath(const QString& urlText);

} // namespace quorvel::store
