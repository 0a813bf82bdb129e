// Adapters appearing and going away, from a fake BlueZ on a private session bus (run under dbus-run-session).
#include "fakes/RunEventsUntil.h"
#include "pen/ble/BluezAdapterWatcher.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <gtest/gtest.h>

using namespace quorvel;

namespace {
// BlueZ announces adapters and devices through this interface's InterfacesAdded and
// InterfacesRemoved signals.
const QString kManager = QStringLiteral("org.freedesktop.DBus.ObjectManager");

// Builds an InterfacesAdded signal (object path, then interface name to property map) with a
// Powered=true property for each listed interface. The sender is whichever connection sends it.
QDBusMessage added(const QString& path, const QStringList& interfaces)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/"), kManager, QStringLiteral("InterfacesAdded"));
    QDBusArgument map;
    // Declaring key and value types up front gives the map the a{sa{sv}} signature that the signal
    // carries.
    map.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QVariantMap>());
    for (const QString& name : interfaces) {
        map.beginMapEntry();
        map << name << QVariantMap{{QStringLiteral("Powered"), true}};
        map.endMapEntry();
    }
    map.endMap();
    signal << QVariant::fromValue(QDBusObjectPath(path)) << QVariant::fromValue(map);
    return signal;
}

// InterfacesRemoved carries the path and a plain list of interface names.
QDBusMessage removed(const QString& path, const QStringList& interfaces)
{
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/"), kManager, QStringLiteral("InterfacesRemoved"));
    signal << QVariant::fromValue(QDBusObjectPath(path)) << interfaces;
    return signal;
}

} // namespace

TEST(BluezAdapterWatcher, OnlyAnAdapterAddedOrRemovedByBluezCounts)
{
    // This separate named connection owns org.bluez, so signals sent on it come from the BlueZ
    // name owner. The watcher listens on the default session connection.
    auto bluez = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-bluez"));
    ASSERT_TRUE(bluez.isConnected()) << "run under dbus-run-session";
    ASSERT_TRUE(bluez.registerService(QStringLiteral("org.bluez")));
    // This connection does not own org.bluez, so identical signals from it must be ignored.
    auto other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("not-bluez"));

    int changes = 0;
    pen::ble::BluezAdapterWatcher watcher(QDBusConnection::sessionBus(), [&] { ++changes; });
    ASSERT_TRUE(watcher.isWatching());

    // A device of an adapter, and an adapter announced by someone else, are not adapters coming.
    bluez.send(added(QStringLiteral("/org/bluez/hci0/dev_A1_B2_C3_D4_E5_F6"), {QStringLiteral("org.bluez.Device1")}));
    other.send(added(QStringLiteral("/org/bluez/hci0"), {QStringLiteral("org.bluez.Adapter1")}));
    // The adapter counts even when Adapter1 is not the first interface listed.
    bluez.send(added(QStringLiteral("/org/bluez/hci0"),
                     {QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("org.bluez.Adapter1")}));
    // After the first report, the loop runs another 300 ms so that a late report caused by the
    // device or foreign signal would still be counted.
    ASSERT_TRUE(fakes::runEventsUntil([&] { return changes > 0; }));
    fakes::runEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(changes, 1);

    bluez.send(removed(QStringLiteral("/org/bluez/hci0/dev_A1_B2_C3_D4_E5_F6"), {QStringLiteral("org.bluez.Device1")}));
    // Only the adapter removal counts; the device removal before it must not.
    bluez.send(removed(QStringLiteral("/org/bluez/hci0"), {QStringLiteral("org.bluez.Adapter1")}));
    ASSERT_TRUE(fakes::runEventsUntil([&] { return changes == 2; }));
    fakes::runEventsFor(std::chrono::milliseconds(300));
    EXPECT_EQ(changes, 2);
    bluez.unregisterService(QStringLiteral("org.bluez"));
}

TEST(BluezAdapterWatcher, WithoutABusItOnlyLogs)
{
    // A connection name that was never opened gives a disconnected connection, so nothing can be
    // watched.
    pen::ble::BluezAdapterWatcher watcher(QDBusConnection(QStringLiteral("no-such-connection")), [] {});
    EXPECT_FALSE(watcher.isWatching());
}

// InitGoogleTest strips its own flags from argc and argv before Qt sees them. The QCoreApplication
// gives the D-Bus tests their event loop.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication application(argc, argv);
    return RUN_ALL_TESTS();
}
