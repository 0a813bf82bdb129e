// UDisks2 for the idle benchmark, on the private bus it is started on (its session bus): owns the
// service's name, answers GetManagedObjects with one mounted root filesystem, and prints "ready" once
// it can be asked. It serves until it is ended.
#include "fakes/UDisks2Types.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>

#include <cstdio>

namespace {

class IdleUDisks2 final : public QDBusVirtualObject {
public:
    IdleUDisks2()
    {
        qDBusRegisterMetaType<QList<QByteArray>>();
        qDBusRegisterMetaType<InterfaceMap>();
        qDBusRegisterMetaType<ObjectMap>();
        const QList<QByteArray> root{QByteArray("/", 2)};  // a mount point is a NUL-ended byte string
        objects_[QDBusObjectPath(QStringLiteral("/org/freedesktop/UDisks2/block_devices/sda1"))]
                [QStringLiteral("org.freedesktop.UDisks2.Filesystem")] =
                    QVariantMap{{QStringLiteral("MountPoints"), QVariant::fromValue(root)}};
    }

    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        return answerManagedObjects(message, connection, objects_);
    }

private:
    ObjectMap objects_;
};

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    IdleUDisks2 udisks;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.registerVirtualObject(QStringLiteral("/org/freedesktop/UDisks2"), &udisks) ||
        !bus.registerService(QStringLiteral("org.freedesktop.UDisks2"))) {
        std::fprintf(stderr, "UDisks2 cannot be served: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return application.exec();
}
