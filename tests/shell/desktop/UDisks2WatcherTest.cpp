// The UDisks2 watcher against a fake UDisks2 service on a private session bus (run by in_session.sh).
#include "fakes/UDisks2Types.h"
#include "gallery/WidgetTests.h"
#include "shell/desktop/UDisks2VolumeWatcher.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVirtualObject>

#include <string>
#include <vector>

using namespace quorvel;
using namespace quorvel::shell;

namespace {

// The interface whose MountPoints property the watcher reads.
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
// Mounted at "/" from the start; it makes up the watcher's initial list.
const QString kRootDisk = QStringLiteral("/org/freedesktop/UDisks2/block_devices/sda1");
// Starts with no mount points. Its signals drive the mount and unmount events.
const QString kDevice = QStringLiteral("/org/freedesktop/UDisks2/block_devices/sdb1");

// Builds the MountPoints value: a list of byte arrays, each NUL-terminated. {"/"} gives one
// two-byte array "/\0". {} gives an empty list, which reads as unmounted.
QVariant mountPoints(std::initializer_list<const char*> points)
{
    QList<QByteArray> raw;
    for (const char* point : points)
        raw.append(QByteArray(point) + '\0');
    return QVariant::fromValue(raw);
}

// Answers GetManagedObjects with its objects, on a connection of its own that owns the service name.
class FakeUDisks2 final : public QDBusVirtualObject {
public:
    // A named connection of its own, so the fake owns the service name apart from sessionBus(),
    // which the watcher uses.
    FakeUDisks2() : bus_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fakeUDisks2")))
    {
        // These types must be registered before they can be marshalled into replies and signals.
        qDBusRegisterMetaType<QList<QByteArray>>();
        qDBusRegisterMetaType<InterfaceMap>();
        qDBusRegisterMetaType<ObjectMap>();
        objects_[QDBusObjectPath(kRootDisk)][kFilesystem] = QVariantMap{{QStringLiteral("MountPoints"), mountPoints({"/"})}};
        objects_[QDBusObjectPath(kDevice)][kFilesystem] = QVariantMap{{QStringLiteral("MountPoints"), mountPoints({})}};
        // True only if both steps succeed. registerService fails when the name already has an
        // owner.
        registered_ = bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/UDisks2"), this) &&
                      bus_.registerService(QString::fromLatin1(UDisks2VolumeWatcher::serviceName));
    }
    // Undoes the construction in reverse order, so the name and the path are free for a later
    // test.
    ~FakeUDisks2() override
    {
        bus_.unregisterService(QString::fromLatin1(UDisks2VolumeWatcher::serviceName));
        bus_.unregisterObject(QStringLiteral("/org/freedesktop/UDisks2"));
        QDBusConnection::disconnectFromBus(QStringLiteral("fakeUDisks2"));
    }

    bool registered() const { return registered_; }

    // An empty introspection. The watcher only depends on the managed-object call and the signals.
    QString introspect(const QString&) const override { return {}; }
    // Every message that reaches the virtual path is passed, with the current object map, to
    // answerManagedObjects. Its result tells the bus whether the message was handled.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        return answerManagedObjects(message, connection, objects_);
    }

    // Only emits PropertiesChanged (interface, changed properties, empty invalidated list).
    // objects_ is left unchanged, so a later GetManagedObjects still returns the starting values.
    void setMountPoints(const QString& object, QVariant points)
    {
        auto signal = QDBusMessage::createSignal(object, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                 QStringLiteral("PropertiesChanged"));
        signal << kFilesystem << QVariantMap{{QStringLiteral("MountPoints"), points}} << QStringList();
        bus_.send(signal);
    }
    // Emits InterfacesRemoved from the object manager's path, naming the device and the Filesystem
    // interface, as UDisks2 does when a filesystem goes away.
    void removeFilesystem(const QString& object)
    {
        auto signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/UDisks2"),
                                                 QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                 QStringLiteral("InterfacesRemoved"));
        signal << QVariant::fromValue(QDBusObjectPath(object)) << QStringList{kFilesystem};
        bus_.send(signal);
    }

private:
    // The fake's own connection. It sends the signals and owns the service name.
    QDBusConnection bus_;
    // Object path, then interface name, then the properties, answered to GetManagedObjects.
    ObjectMap objects_;
    bool registered_ = false;
};

} // namespace

TEST(UDisks2VolumeWatcher, ReportsAMountAndAnUnmountOfTheFakeService)
{
    test::widgetApplication();
    // The watcher and the fake both need a session bus.
    ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "needs a session bus (in_session.sh)";
    FakeUDisks2 udisks;
    ASSERT_TRUE(udisks.registered());
    // isWatching is checked right after construction; the initial mount list arrives later.
    UDisks2VolumeWatcher watcher(QDBusConnection::sessionBus());
    ASSERT_TRUE(watcher.isWatching());
    std::vector<std::string> events;
    QObject::connect(&watcher, &VolumeWatcher::didMount, [&](const store::MountedVolume& volume) {
        events.push_back("mount " + volume.rootPath.toStdString());
    });
    QObject::connect(&watcher, &VolumeWatcher::didUnmount, [&](const store::MountedVolume& volume) {
        events.push_back("unmount " + volume.rootPath.toStdString());
    });
    // The mounts at start are known, not reported.
    ASSERT_TRUE(test::processEventsUntil([&] { return !watcher.currentMounts().empty(); }));
    // Only sda1 has a mount point at start, so it is the single entry.
    EXPECT_EQ(watcher.currentMounts().front().rootPath, QStringLiteral("/"));
    EXPECT_TRUE(watcher.currentMounts().front().readable);

    // An empty-to-one change of mount points is reported as a mount.
    udisks.setMountPoints(kDevice, mountPoints({"/media/u/KTR-M700"}));
    ASSERT_TRUE(test::processEventsUntil([&] { return events.size() == 1; }));
    EXPECT_EQ(events.back(), "mount /media/u/KTR-M700");
    udisks.setMountPoints(kDevice, mountPoints({}));
    ASSERT_TRUE(test::processEventsUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events.back(), "unmount /media/u/KTR-M700");

    // Mounting again and then removing the interface gives event 3, a mount, and event 4, an
    // unmount. The unmount comes from the removal alone.
    udisks.setMountPoints(kDevice, mountPoints({"/media/u/KTR-M700"}));
    udisks.removeFilesystem(kDevice);
    ASSERT_TRUE(test::processEventsUntil([&] { return events.size() == 4; }));
    EXPECT_EQ(events.back(), "unmount /media/u/KTR-M700");
    // Another interface's change is none of the watcher's business.
    EXPECT_EQ(watcher.currentMounts().size(), 1u);
}
