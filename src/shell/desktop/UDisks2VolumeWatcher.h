#pragma once

#include "shell/desktop/VolumeWatcher.h"

#include <QDBusConnection>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <map>
#include <optional>

class QDBusMessage;

namespace quorvel::shell {

// A file system's "MountPoints" property ("aay": each a byte string ending in NUL) as folder paths.
QStringList udisks2MountPoints(const QVariant& value);

// One object's interfaces by name, each with its properties.
using UDisks2Interfaces = std::map<QString, QVariantMap>;
// UDisks2's objects by path.
using UDisks2Objects = std::map<QString, UDisks2Interfaces>;
// Asks UDisks2 for all its objects without blocking; `done` runs on `context`'s thread with them, or
// with none (traced) when UDisks2 gave no answer.
void readUDisks2Objects(const QDBusConnection& bus, QObject* context,
                        std::function<void(std::optional<UDisks2Objects>)> done);

// Follows the mount points of UDisks2's file systems: their list at start (read without blocking),
// then each added or removed file system and each change of its "MountPoints".
class UDisks2VolumeWatcher final : public VolumeWatcher {
    Q_OBJECT
public:
    static constexpr const char* serviceName = "org.freedesktop.UDisks2";

    explicit UDisks2VolumeWatcher(QDBusConnection bus, QObject* parent = nullptr);
    ~UDisks2VolumeWatcher() override;

    // False when the bus refused the signal subscriptions.
    bool isWatching() const { return watching_; }
    // Empty until UDisks2 has answered the first reading.
    std::vector<store::MountedVolume> currentMounts() const override { return known(); }

private slots:
    void interfacesAdded(const QDBusMessage& message);
    void interfacesRemoved(const QDBusMessage& message);
    void propertiesChanged(const QDBusMessage& message);

private:
    void readManagedObjects(bool baseline);
    void readInterfaces(const QString& object, const UDisks2Interfaces& interfaces);
    std::vector<store::MountedVolume> mounts() const;
    void report();

    QDBusConnection bus_;
    bool watching_ = false;
    std::map<QString, QStringList> mountPointsByObject_;
};

} // namespace quorvel::shell
