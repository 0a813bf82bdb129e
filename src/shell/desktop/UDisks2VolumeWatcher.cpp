/*
 * Follows UDisks2 over the system's D-Bus to learn which file systems are mounted where. It keeps
 * mountPointsByObject_, a map from object path to mount points, filled by GetManagedObjects and
 * updated by InterfacesAdded, InterfacesRemoved and PropertiesChanged. The constructor subscribes
 * to the three signals first and only then reads all objects as the baseline. After that, each
 * signal edits the map and report flattens it into one volume per mount point for update.
 * readUDisks2Objects is a free function, so the same read serves callers other than the watcher.
 */
#include "shell/desktop/UDisks2VolumeWatcher.h"

#include "platform/Trace.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QFile>

namespace quorvel::shell {
namespace {

const QString kRoot = QStringLiteral("/org/freedesktop/UDisks2");
const QString kObjectManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kMountPoints = QStringLiteral("MountPoints");

// a{sa{sv}}: the interfaces of one object with their properties.
UDisks2Interfaces interfacesOf(const QDBusArgument& interfaces)
{
    // Each entry of the map is read as an interface name followed by its property map.
    UDisks2Interfaces found;
    interfaces.beginMap();
    while (!interfaces.atEnd()) {
        QString name;
        QVariantMap properties;
        interfaces.beginMapEntry();
        interfaces >> name >> properties;
        interfaces.endMapEntry();
        found.emplace(name, properties);
    }
    interfaces.endMap();
    return found;
}

// a{oa{sa{sv}}}: GetManagedObjects' answer; none, traced, when it is an error.
std::optional<UDisks2Objects> objectsOf(const QDBusMessage& reply)
{
    // An error reply, or one with no arguments, gives no objects rather than an empty set, so
    // callers can tell a failed read from a service with nothing mounted.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        platform::trace("UDisks2 GetManagedObjects failed:", reply.errorMessage().toStdString());
        return std::nullopt;
    }
    UDisks2Objects found;
    const QDBusArgument objects = reply.arguments().constFirst().value<QDBusArgument>();
    objects.beginMap();
    while (!objects.atEnd()) {
        QDBusObjectPath object;
        objects.beginMapEntry();
        objects >> object;
        // interfacesOf reads this entry's value from the same stream, so it must run between
        // beginMapEntry and endMapEntry.
        found[object.path()] = interfacesOf(objects);
        objects.endMapEntry();
    }
    objects.endMap();
    return found;
}

} // namespace

QStringList udisks2MountPoints(const QVariant& value)
{
    // MountPoints has D-Bus type aay. It may arrive still marshalled as a QDBusArgument or already
    // as a byte-array list, and both are handled.
    QList<QByteArray> raw;
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        value.value<QDBusArgument>() >> raw;
    else
        raw = value.value<QList<QByteArray>>();
    QStringList points;
    for (QByteArray point : raw) {
        // UDisks2 sends each point NUL-terminated, so "/media/usb" arrives with a trailing zero
        // byte; a point that is only NULs ends up empty and is dropped.
        while (point.endsWith('\0'))
            point.chop(1);
        if (!point.isEmpty())
            points.append(QFile::decodeName(point));
    }
    return points;
}

UDisks2VolumeWatcher::UDisks2VolumeWatcher(QDBusConnection bus, QObject* parent)
    : VolumeWatcher(parent), bus_(std::move(bus))
{
    // Registering the byte-array list type lets the D-Bus demarshalling above produce
    // QList<QByteArray> for aay.
    qDBusRegisterMetaType<QList<QByteArray>>();
    const QString service = QString::fromLatin1(serviceName);
    // The connects short-circuit, so the first one that fails stops the rest and leaves watching_
    // false.
    watching_ = bus_.isConnected() &&
                bus_.connect(service, kRoot, kObjectManager, QStringLiteral("InterfacesAdded"), this,
                             SLOT(interfacesAdded(QDBusMessage))) &&
                bus_.connect(service, kRoot, kObjectManager, QStringLiteral("InterfacesRemoved"), this,
                             SLOT(interfacesRemoved(QDBusMessage))) &&
                // Every object of the service: mounting changes a file system that already exists.
                bus_.connect(service, QString(), kProperties, QStringLiteral("PropertiesChanged"), this,
                             SLOT(propertiesChanged(QDBusMessage)));
    // Without the signals no baseline is read, and the watcher keeps no mounts.
    if (!watching_) {
        platform::trace("UDisks2 signals cannot be followed:", bus_.lastError().message().toStdString());
        return;
    }
    // `true` makes the first reading the baseline rather than a change to report.
    readManagedObjects(true);
}

UDisks2VolumeWatcher::~UDisks2VolumeWatcher()
{
    if (!watching_)
        return;
    const QString service = QString::fromLatin1(serviceName);
    // The disconnects repeat the constructor's arguments exactly, since a D-Bus disconnect matches
    // on all of them.
    bus_.disconnect(service, kRoot, kObjectManager, QStringLiteral("InterfacesAdded"), this,
                    SLOT(interfacesAdded(QDBusMessage)));
    bus_.disconnect(service, kRoot, kObjectManager, QStringLiteral("InterfacesRemoved"), this,
                    SLOT(interfacesRemoved(QDBusMessage)));
    bus_.disconnect(service, QString(), kProperties, QStringLiteral("PropertiesChanged"), this,
                    SLOT(propertiesChanged(QDBusMessage)));
}

void readUDisks2Objects(const QDBusConnection& bus, QObject* context,
                        std::function<void(std::optional<UDisks2Objects>)> done)
{
    const auto call = QDBusMessage::createMethodCall(QString::fromLatin1(UDisks2VolumeWatcher::serviceName), kRoot,
                                                     kObjectManager, QStringLiteral("GetManagedObjects"));
    // The watcher and the handler both use `context`, so a reply arriving after the context is
    // gone runs nothing.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         done(objectsOf(finished->reply()));
                     });
}

void UDisks2VolumeWatcher::readManagedObjects(bool baseline)
{
    readUDisks2Objects(bus_, this, [this, baseline](std::optional<UDisks2Objects> objects) {
        // A failed read changes nothing: the map keeps what it had, and at start no baseline is
        // set.
        if (!objects)
            return;
        // Cleared before refilling, so objects that have vanished since the last reading drop out.
        mountPointsByObject_.clear();
        for (const auto& [object, interfaces] : *objects)
            readInterfaces(object, interfaces);
        if (baseline)
            setBaseline(mounts());
        else
            report();
    });
}

void UDisks2VolumeWatcher::readInterfaces(const QString& object, const UDisks2Interfaces& interfaces)
{
    // Only objects with a Filesystem interface enter the map. One with no MountPoints value gets
    // an empty list, since an invalid variant converts to no byte arrays.
    if (const auto filesystem = interfaces.find(kFilesystem); filesystem != interfaces.end())
        mountPointsByObject_[object] = udisks2MountPoints(filesystem->second.value(kMountPoints));
}

void UDisks2VolumeWatcher::interfacesAdded(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    // InterfacesAdded carries the object path and its interfaces with their properties; a shorter
    // message is ignored.
    if (arguments.size() < 2)
        return;
    readInterfaces(arguments.at(0).value<QDBusObjectPath>().path(), interfacesOf(arguments.at(1).value<QDBusArgument>()));
    report();
}

void UDisks2VolumeWatcher::interfacesRemoved(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    // InterfacesRemoved carries the object path and the names removed. Only losing the Filesystem
    // interface removes the entry, and other interfaces going leave its mount points in place.
    if (arguments.size() < 2 || !arguments.at(1).toStringList().contains(kFilesystem))
        return;
    mountPointsByObject_.erase(arguments.at(0).value<QDBusObjectPath>().path());
    report();
}

void UDisks2VolumeWatcher::propertiesChanged(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    // PropertiesChanged carries the interface name, the changed values and the invalidated names.
    // Only the Filesystem interface matters here.
    if (arguments.size() < 3 || arguments.at(0).toString() != kFilesystem)
        return;
    QVariantMap changed;
    arguments.at(1).value<QDBusArgument>() >> changed;
    if (changed.contains(kMountPoints)) {
        // The signal names no object, so the message's own path says which file system changed;
        // its list is replaced whole.
        mountPointsByObject_[message.path()] = udisks2MountPoints(changed.value(kMountPoints));
        report();
    } else if (arguments.at(2).toStringList().contains(kMountPoints)) {
        // Changed without its value: read everything again.
        readManagedObjects(false);
    }
}

std::vector<store::MountedVolume> UDisks2VolumeWatcher::mounts() const
{
    std::vector<store::MountedVolume> volumes;
    // One volume per mount point, so a file system mounted in two places gives two volumes.
    for (const auto& [object, points] : mountPointsByObject_) {
        for (const QString& point : points)
            volumes.push_back(mountedVolumeAt(point));
    }
    return volumes;
}

void UDisks2VolumeWatcher::report()
{
    update(mounts());
}

} // namespace quorvel::shell
