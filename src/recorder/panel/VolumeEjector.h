#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <filesystem>
#include <functional>
#include <optional>

namespace quorvel::recorder {

// Unmounts a device volume and powers its drive off, so the user can pull it out: through UDisks2 on
// the bus (the file system's Unmount, then its drive's PowerOff, or Eject where power-off is not
// offered). Where UDisks2 cannot be reached, through "udisksctl" with the volume's block device, each
// argument passed as it is, never through a shell. Asynchronous; a failure is only traced, and the
// unmount itself tells the program that the device is gone. Main thread.
class VolumeEjector final : public QObject {
public:
    // The block device mounted exactly at a folder ("/dev/sdb1"); none when nothing is mounted there.
    using DeviceOf = std::function<std::optional<QString>(const std::filesystem::path& root)>;

    explicit VolumeEjector(QDBusConnection bus, DeviceOf deviceOf = mountedDeviceAt, QObject* parent = nullptr);

    // `root`: the mount folder, a normal path without a trailing '/'.
    void eject(const std::filesystem::path& root);

    // The device the system's mount table gives for a mount point.
    static std::optional<QString> mountedDeviceAt(const std::filesystem::path& root);

private:
    void call(const QString& object, const QString& interface, const QString& method,
              std::function<void()> next = {});
    void ejectThroughUdisksctl(const std::filesystem::path& root);
    void runUdisksctl(const QStringList& arguments, std::function<void()> next = {});

    QDBusConnection bus_;
    DeviceOf deviceOf_;
};

} // namespace quorvel::recorder
