/*
 * Calls adaptersChanged whenever BlueZ's object manager reports an object gaining or losing the
 * adapter interface. It does this by subscribing to the InterfacesAdded and InterfacesRemoved
 * signals on the given bus. The constructor subscribes, and the destructor unsubscribes only when
 * both subscriptions succeeded. Without a connected bus, or when subscribing fails, it traces the
 * reason. Changes to any other interface are ignored.
 */
#include "pen/ble/BluezAdapterWatcher.h"

#include "platform/Trace.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QStringList>

namespace quorvel::pen::ble {
namespace {
const QString kService = QStringLiteral("org.bluez");
const QString kPath = QStringLiteral("/");
const QString kInterface = QStringLiteral("org.freedesktop.DBus.ObjectManager");
const QString kAdapterInterface = QStringLiteral("org.bluez.Adapter1");

// The interface names of InterfacesAdded's a{sa{sv}}; the properties are not needed.
QStringList addedInterfaces(const QVariant& argument)
{
    QStringList names;
    if (!argument.canConvert<QDBusArgument>())
        return names;
    const auto map = argument.value<QDBusArgument>();
    // Anything other than the expected map yields no names, so a malformed signal is ignored.
    if (map.currentType() != QDBusArgument::MapType)
        return names;
    map.beginMap();
    while (!map.atEnd()) {
        QString name;
        QVariantMap properties;
        map.beginMapEntry();
        // The properties must be read to move on to the next entry, even though they are
        // discarded.
        map >> name >> properties;
        map.endMapEntry();
        names.append(name);
    }
    map.endMap();
    return names;
}
} // namespace

BluezAdapterWatcher::BluezAdapterWatcher(const QDBusConnection& bus, std::function<void()> adaptersChanged,
                                         QObject* parent)
    : QObject(parent), bus_(bus), adaptersChanged_(std::move(adaptersChanged))
{
    if (!bus_.isConnected()) {
        platform::trace("No system bus: a Bluetooth adapter added later is not noticed");
        return;
    }
    connectSignals(true);
    if (!watching_)
        platform::trace("Cannot follow Bluetooth adapters:", bus_.lastError().message().toStdString());
}

BluezAdapterWatcher::~BluezAdapterWatcher()
{
    if (watching_)
        connectSignals(false);
}

void BluezAdapterWatcher::connectSignals(bool on)
{
    // One helper serves both directions, so unsubscribing uses the same service, path, interface
    // and slots as subscribing.
    const auto change = [&](const QString& name, const char* slot) {
        return on ? bus_.connect(kService, kPath, kInterface, name, this, slot)
                  : bus_.disconnect(kService, kPath, kInterface, name, this, slot);
    };
    const bool added = change(QStringLiteral("InterfacesAdded"), SLOT(interfacesAdded(QDBusMessage)));
    const bool removed = change(QStringLiteral("InterfacesRemoved"), SLOT(interfacesRemoved(QDBusMessage)));
    // watching_ is true only if both subscriptions succeeded; turning off always clears it.
    watching_ = on && added && removed;
}

void BluezAdapterWatcher::interfacesAdded(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    // Argument 0 is the object path and argument 1 describes what changed; a message with fewer
    // arguments is dropped. Here argument 1 is a map of interfaces to properties and needs
    // unpacking.
    if (arguments.size() < 2 || !addedInterfaces(arguments.at(1)).contains(kAdapterInterface))
        return;
    platform::trace("A Bluetooth adapter appeared:", arguments.at(0).value<QDBusObjectPath>().path().toStdString());
    if (adaptersChanged_)
        adaptersChanged_();
}

void BluezAdapterWatcher::interfacesRemoved(const QDBusMessage& message)
{
    const QVariantList arguments = message.arguments();
    // In InterfacesRemoved, argument 1 is a plain list of interface names, so it converts
    // directly.
    if (arguments.size() < 2 || !arguments.at(1).toStringList().contains(kAdapterInterface))
        return;
    platform::trace("A Bluetooth adapter went away:", arguments.at(0).value<QDBusObjectPath>().path().toStdString());
    if (adaptersChanged_)
        adaptersChanged_();
}

} // namespace quorvel::pen::ble
