/*
 * Follows the mounted file systems of the UDisks2 service over D-Bus and hands their mount points
 * to the VolumeWatcher base as store::MountedVolume lists. The constructor subscribes to objects
 * being added and removed and to property changes, then fetches every managed object once to set
 * the baseline. After that, signals patch mountPointsByObject_, which is keyed by object path, and
 * each patch reports the whole list through update(). When a change names MountPoints without
 * giving its new value, the full object list is fetched again.
 */
#include "shell/UDisks2VolumeWatcher.h"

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

} // namespace

// MountPoints is an array of byte arrays. It arrives either still wrapped in a QDBusArgument or
// already demarshalled, and both forms are accepted.
QStringList udisks2MountPoints(const QVariant& value)
{
    QList<QByteArray> raw;
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        value.value<QDBusArgument>() >> raw;
    else
        raw = value.value<QList<QByteArray>>();
    QStringList points;
    for (QByteArray point : raw) {
        // Trailing NULs are chopped and empty entries skipped, so "/media/usb\0" gives
        // "/media/usb"; decodeName applies the local file-name encoding.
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
    // Registers QList<QByteArray> so the bus can demarshal mount-point arrays.
    qDBusRegisterMetaType<QList<QByteArray>>();
    const QString service = QString::fromLatin1(serviceName);
    // The && chain stops at the first connect that fails. watching_ records whether all three
    // succeeded, and it decides both the initial read and the destructor's disconnects.
    watching_ = bus_.isConnected() &&
                bus_.connect(service, kRoot, kObjectManager, QStringLiteral("InterfacesAdded"), this,
                             SLOT(interfacesAdded(QDBusMessage))) &&
                bus_.connect(service, kRoot, kObjectManager, QStringLiteral("InterfacesRemoved"), this,
                             SLOT(interfacesRemoved(QDBusMessage))) &&
                // Every object of the service: mounting changes a file system that already exists.
                bus_.connect(service, QString(), kProperties, QStringLiteral("PropertiesChanged"), this,
                             SLOT(propertiesChanged(QDBusMessage)));
    if (!watching_) {
        platform::trace("UDisks2 signals cannot be followed:", bus_.lastError().message().toStdString());
        return;
    }
    // The first result becomes the baseline rather than a reported change.
    readManagedObjects(true);
}

UDisks2VolumeWatcher::~UDisks2VolumeWatcher()
{
    if (!watching_)
        return;
    const QString service = QString::fromLatin1(serviceName);
    bus_.disconnect(service, kRoot, kObjectManager, QStringLiteral("InterfacesAdded"), this,
                    SLOT(interfacesAdded(QDBusMessage)));
    bus_.disconnect(service, kRoot, kObjectManager, QStringLiteral("InterfacesRemoved"), this,
                    SLOT(interfacesRemoved(QDBusMessage)));
    bus_.disconnect(service, QString(), kProperties, QStringLiteral("PropertiesChanged"), this,
                    SLOT(propertiesChanged(QDBusMessage)));
}

void UDisks2VolumeWatcher::readManagedObjects(bool baseline)
{
    const auto call = QDBusMessage::createMethodCall(QString::fromLatin1(serviceName), kRoot, kObjectManager,
                                                     QStringLiteral("GetManagedObjects"));
    // The watcher is a child of this object, so a reply that comes after destruction is never
    // handled; deleteLater frees each watcher once it has finished.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, baseline](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        // A failed or empty reply leaves the previous map as it was.
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            platform::trace("UDisks2 GetManagedObjects failed:", reply.errorMessage().toStdString());
            return;
        }
        // The reply replaces the whole map, so objects that vanished in the meantime drop out.
        mountPointsByObject_.clear();
        // The reply maps each object path to a map from interface name to properties; each entry's
        // interface map goes to readInterfaces, which must consume it fully.
        const QDBusArgument objects = reply.arguments().constFirst().value<QDBusArgument>();
        objects.beginMap();
        while (!objects.atEnd()) {
            QDBusObjectPath object;
            objects.beginMapEntry();
            objects >> object;
            readInterfaces(object.path(), objects);
            objects.endMapEntry();
        }
        objects.endMap();
        // A baseline read sets the starting state without reporting; a re-read after an
        // invalidated property reports.
        if (baseline)
            setBaseline(mounts());
        else
            report();
    });
}

// Reads one map from interface name to properties out of the argument stream; a repeated name
// keeps its first value, since emplace does not overwrite.
std::map<QString, QVariantMap> udisks2Interfaces(const QDBusArgument& interfaces)
{
    std::map<QString, QVariantMap> found;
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

void UDisks2VolumeWatcher::readInterfaces(const QString& object, const QDBusArgument& interfaces)
{
    const auto found = udisks2Interfaces(interfaces);
    // Only objects carrying the Filesystem interface get an entry, and a new reading overwrites
    // any earlier one; other objects are ignored.
    if (const auto filesystem = found.find(kFilesystem); filesystem != found.end())
        mountPointsByObject_[object] = udisks2MountPoints(filesystem->second.value(kMountPoints));
}

void UDisks2VolumeWatcher::interfacesAdded(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    // InterfacesAdded carries the object path and its interface map; shorter messages are ignored.
    // report() runs even when the object had no file system.
    if (arguments.size() < 2)
        return;
    readInterfaces(arguments.at(0).value<QDBusObjectPath>().path(), arguments.at(1).value<QDBusArgument>());
    report();
}

void UDisks2VolumeWatcher::interfacesRemoved(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    // Only the removal of the Filesystem interface drops the object; other interfaces going away
    // leave its mount points in place.
    if (arguments.size() < 2 || !arguments.at(1).toStringList().contains(kFilesystem))
        return;
    mountPointsByObject_.erase(arguments.at(0).value<QDBusObjectPath>().path());
    report();
}

void UDisks2VolumeWatcher::propertiesChanged(const QDBusMessage& message)
{
    const QList<QVariant> arguments = message.arguments();
    // PropertiesChanged carries the interface name, the changed values and the names of
    // invalidated properties; other interfaces are ignored.
    if (arguments.size() < 3 || arguments.at(0).toString() != kFilesystem)
        return;
    QVariantMap changed;
    arguments.at(1).value<QDBusArgument>() >> changed;
    if (changed.contains(kMountPoints)) {
        // message.path() names the object whose property changed, since the subscription covers
        // every path of the service.
        mountPointsByObject_[message.path()] = udisks2MountPoints(changed.value(kMountPoints));
        report();
    } else if (arguments.at(2).toStringList().contains(kMountPoints)) {
        // Changed without its value: read everything again.
        readManagedObjects(false);
    }
}

// One volume per mount point, ordered by object path and then by the order the service gave; an
// object with several points yields several volumes.
std::vector<store::MountedVolume> UDisks2VolumeWatcher::mounts() const
{
    std::vector<store::MountedVolume> volumes;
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
