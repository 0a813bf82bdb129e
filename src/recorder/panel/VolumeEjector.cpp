/*
 * Unmounts the file system at a mount root, then ejects or powers off its drive. With a connected
 * bus, eject reads the UDisks2 objects, finds the target with ejectTarget and chains Unmount, then
 * PowerOff or Eject, through `call`. Without the bus, or when UDisks2 cannot be read, it uses
 * udisksctl: unmount, then power-off on the device that deviceOf_ gives. Each step runs only after
 * the one before succeeds; a failure is traced and ends the chain. Watchers and processes are
 * children of the ejector and delete themselves when they finish.
 */
#include "recorder/panel/VolumeEjector.h"

#include "platform/Trace.h"
#include "shell/desktop/UDisks2VolumeWatcher.h"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QProcess>
#include <QStorageInfo>

#include <algorithm>

namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::recorder {
namespace {

const QString kService = QString::fromLatin1(shell::UDisks2VolumeWatcher::serviceName);
const QString kBlock = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString kFilesystem = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString kDrive = QStringLiteral("org.freedesktop.UDisks2.Drive");

// The root as text, for comparing with mount points and QStorageInfo's root path.
QString rootText(const fs::path& root)
{
    return QString::fromStdString(root.string());
}

struct EjectTarget {
    QString block;  // the file system's object
    QString drive;  // its drive's object; empty without one
    bool canPowerOff = false;
};

// The file system mounted at the root, and its drive.
std::optional<EjectTarget> ejectTarget(const QString& root, const shell::UDisks2Objects& objects)
{
    // The first object with a Filesystem interface whose MountPoints contain the root exactly.
    const auto mounted = std::find_if(objects.begin(), objects.end(), [&root](const auto& object) {
        const auto filesystem = object.second.find(kFilesystem);
        return filesystem != object.second.end() &&
               shell::udisks2MountPoints(filesystem->second.value(QStringLiteral("MountPoints"))).contains(root);
    });
    if (mounted == objects.end())
        return std::nullopt;
    EjectTarget target{mounted->first, {}, false};
    // The block's "Drive" property; without a Block interface the drive stays empty.
    if (const auto block = mounted->second.find(kBlock); block != mounted->second.end())
        target.drive = block->second.value(QStringLiteral("Drive")).value<QDBusObjectPath>().path();
    if (const auto drive = objects.find(target.drive); drive != objects.end()) {
        if (const auto properties = drive->second.find(kDrive); properties != drive->second.end())
            target.canPowerOff = properties->second.value(QStringLiteral("CanPowerOff")).toBool();
    }
    // UDisks2 reports "/" for no drive; clearing it means only the unmount is done.
    if (target.drive == QLatin1String("/"))
        target.drive.clear();
    return target;
}

} // namespace

VolumeEjector::VolumeEjector(QDBusConnection bus, DeviceOf deviceOf, QObject* parent)
    : QObject(parent), bus_(std::move(bus)), deviceOf_(std::move(deviceOf))
{
    // Registers QList<QByteArray> with Qt D-Bus so replies carrying lists of byte arrays can be
    // demarshalled.
    qDBusRegisterMetaType<QList<QByteArray>>();
}

std::optional<QString> VolumeEjector::mountedDeviceAt(const fs::path& root)
{
    const QStorageInfo storage(rootText(root));
    // A device is returned only when the root is itself a mount point. A subfolder reports the
    // enclosing mount's root, so "/media/x/sub" with root path "/media/x" gives none.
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
    shell::readUDisks2Objects(bus_, this, [this, root](std::optional<shell::UDisks2Objects> objects) {
        if (!objects) {
            trace("eject: UDisks2 cannot be reached");
            ejectThroughUdisksctl(root);
            return;
        }
        const auto target = ejectTarget(rootText(root), *objects);
        // When UDisks2 answers but shows nothing mounted there, there is no udisksctl fallback;
        // the eject just ends.
        if (!target) {
            trace("eject: no UDisks2 file system is mounted at", root.string());
            return;
        }
        // The drive step runs only after Unmount succeeds: PowerOff when the drive allows it,
        // otherwise Eject.
        call(target->block, kFilesystem, QStringLiteral("Unmount"), [this, target = *target] {
            if (!target.drive.isEmpty())
                call(target.drive, kDrive, target.canPowerOff ? QStringLiteral("PowerOff") : QStringLiteral("Eject"));
        });
    });
}

void VolumeEjector::call(const QString& object, const QString& interface, const QString& method,
                         std::function<void()> next)
{
    auto message = QDBusMessage::createMethodCall(kService, object, interface, method);
    // These UDisks2 methods take an options dictionary; an empty map passes none.
    message << QVariantMap();  // no options
    // A child of the ejector, so a pending watcher goes with it.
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
    // The device is copied in for the power-off that follows a successful unmount.
    runUdisksctl({QStringLiteral("unmount"), QStringLiteral("-b"), *device}, [this, device = *device] {
        runUdisksctl({QStringLiteral("power-off"), QStringLiteral("-b"), device});
    });
}

void VolumeEjector::runUdisksctl(const QStringList& arguments, std::function<void()> next)
{
    auto* process = new QProcess(this);
    // Merged channels let the failure trace's readAll include udisksctl's error output.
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
    // A process that fails to start emits no finished signal, so it is deleted here; other errors
    // end through finished.
    connect(process, &QProcess::errorOccurred, this, [process](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;  // the end comes through finished
        trace("eject: udisksctl cannot be started:", process->errorString().toStdString());
        process->deleteLater();
    });
    process->start(QStringLiteral("udisksctl"), arguments);
}

} // namespace quorvel::recorder
