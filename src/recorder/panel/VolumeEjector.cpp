#include "recorder/panel/VolumeEjector.h"

#include "platform/Trace.h"
#include "shell/UDisks2VolumeWatcher.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QStorageInfo>

#include <map>

namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::recorder {
namespace {

const QString kService = QString::fromLatin1(shell::UDisks2VolumeWatcher::serviceName);
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");

QString rootText(const fs::path& root)
{
    return QString::fromStdString(root.string());
}

} // namespace

VolumeEjector::VolumeEjector(QDBusConnection bus, DeviceOf deviceOf, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), deviceOf_(std::move(deviceOf))
{
    qDBusRegisterMetaType<QList<QByteArray>>();
}

std::optional<QString> VolumeEjector::mountedDeviceAt(const fs::path& root)
{
    const QStorageInfo storage(rootText(root));
    if (!storage.isValid() || storage.rootPath() != rootText(root) || storage.device().isEmpty())
        return std::nullopt;
    return QString::fromLocal8Bit(storage.device());
}

void VolumeEjector::eject(const fs::path& root)
{
    if (!bus_.isConnected()) {
        ejectThroughUdisksctl(root);
        return;
    }
    const auto list = QDBusMessage::createMethodCall(kService, QStringLiteral("/org/freedesktop/UDisks2"),
                                                     QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                     QStringLiteral("GetManagedObjects"));
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(list), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, root](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        const QDBusMessage reply = finished->reply();
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            trace("eject: UDisks2 cannot be reached:", reply.errorMessage().toStdString());
            ejectThroughUdisksctl(root);
            return;
        }
        ejectThroughUDisks2(rootText(root), reply);
    });
}

void VolumeEjector::ejectThroughUDisks2(const QString& root, const QDBusMessage& objects)
{
    std::optional<Target> target;
    std::map<QString, bool> canPowerOff;
    const QDBusArgument map = objects.arguments().constFirst().value<QDBusArgument>();
    map.beginMap();
    while (!map.atEnd()) {
        QDBusObjectPath object;
        map.beginMapEntry();
        map >> object;
        const auto interfaces = shell::udisks2Interfaces(map);
        map.endMapEntry();
        if (const auto drive = interfaces.find(kDrive); drive != interfaces.end())
            canPowerOff[object.path()] = drive->second.value(QStringLiteral("CanPowerOff")).toBool();
        const auto filesystem = interfaces.find(kFilesystem);
        if (filesystem == interfaces.end() ||
            !shell::udisks2MountPoints(filesystem->second.value(QStringLiteral("MountPoints"))).contains(root))
            continue;
        const auto block = interfaces.find(kBlock);
        const QString drive = block == interfaces.end()
                                  ? QString()
                                  : block->second.value(QStringLiteral("Drive")).value<QDBusObjectPath>().path();
        target = Target{object.path(), drive == QLatin1String("/") ? QString() : drive};
    }
    map.endMap();
    if (!target) {
        trace("eject: no UDisks2 file system is mounted at", root.toStdString());
        return;
    }
    const QString drive = target->drive;
    const bool powerOff = canPowerOff[drive];
    call(target->block, kFilesystem, QStringLiteral("Unmount"), [this, drive, powerOff] {
        if (!drive.isEmpty())
            call(drive, kDrive, powerOff ? QStringLiteral("PowerOff") : QStringLiteral("Eject"));
    });
}

void VolumeEjector::call(const QString& object, const QString& interface, const QString& method,
                         std::function<void()> next)
{
    auto message = QDBusMessage::createMethodCall(kService, object, interface, method);
    message << QVariantMap();  // no options
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(message), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [object, method, next = std::move(next)](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                if (finished->isError()) {
                    trace("eject:", method.toStdString(), object.toStdString(), "failed:",
                          finished->error().message().toStdString());
                    return;
                }
                if (next)
                    next();
            });
}

void VolumeEjector::ejectThroughUdisksctl(const fs::path& root)
{
    const auto device = deviceOf_(root);
    if (!device) {
        trace("eject: nothing is mounted at", root.string());
        return;
    }
    runUdisksctl({QStringLiteral("unmount"), QStringLiteral("-b"), *device}, [this, device = *device] {
        runUdisksctl({QStringLiteral("power-off"), QStringLiteral("-b"), device});
    });
}

void VolumeEjector::runUdisksctl(const QStringList& arguments, std::function<void()> next)
{
    auto* process = new QProcess(this);
    process->setProcessChannelMode(QProcess::MergedChannels);
    connect(process, &QProcess::finished, this,
            [process, arguments, next = std::move(next)](int code, QProcess::ExitStatus status) {
                process->deleteLater();
                if (status != QProcess::NormalExit || code != 0) {
                    trace("eject: udisksctl", arguments.constFirst().toStdString(), "failed:",
                          process->readAll().trimmed().toStdString());
                    return;
                }
                if (next)
                    next();
            });
    connect(process, &QProcess::errorOccurred, this, [process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;  // the end comes through finished
        trace("eject: udisksctl cannot be started:", process->errorString().toStdString());
        process->deleteLater();
    });
    process->start(QStringLiteral("udisksctl"), arguments);
}

} // namespace quorvel::recorder
