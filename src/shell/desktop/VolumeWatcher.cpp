/*
 * Compares mount lists by root path and reports the difference through the base class's signals.
 * It also reads one mount's capacity from the file system and picks the system's watcher: UDisks2
 * first, then the mount table, then polling.
 */
#include "shell/desktop/VolumeWatcher.h"

#include "platform/Trace.h"
#include "shell/desktop/MountTableWatcher.h"
#include "shell/desktop/PollingVolumeWatcher.h"
#include "shell/desktop/UDisks2VolumeWatcher.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QStorageInfo>

#include <algorithm>

namespace quorvel::shell {
namespace {

bool holds(const std::vector<store::MountedVolume>& mounts, const QString& rootPath)
{
    return std::any_of(mounts.begin(), mounts.end(),
                       [&](const store::MountedVolume& mount) { return mount.rootPath == rootPath; });
}

// Keeps the entries of `mounts` whose root path `other` lacks, each path once and at its first
// position: mounts [A, B, A] against [B] give [A].
std::vector<store::MountedVolume> missingFrom(const std::vector<store::MountedVolume>& mounts,
                                              const std::vector<store::MountedVolume>& other)
{
    std::vector<store::MountedVolume> missing;
    for (const store::MountedVolume& mount : mounts) {
        if (!holds(other, mount.rootPath) && !holds(missing, mount.rootPath))
            missing.push_back(mount);
    }
    return missing;
}

bool hasUDisks2(const QDBusConnection& bus)
{
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QString name = QString::fromLatin1(UDisks2VolumeWatcher::serviceName);
    // The service counts when it is registered now, or when it is activatable so that the bus
    // starts it on its first call.
    return bus.interface()->isServiceRegistered(name).value() ||
           bus.interface()->activatableServiceNames().value().contains(name);
}

} // namespace

MountChanges compareMounts(const std::vector<store::MountedVolume>& before,
                           const std::vector<store::MountedVolume>& after)
{
    // Mounted holds the paths found only in `after`, and unmounted those found only in `before`; a
    // volume whose sizes changed under the same path is in neither.
    return {missingFrom(after, before), missingFrom(before, after)};
}

void VolumeWatcher::update(std::vector<store::MountedVolume> now)
{
    const MountChanges changes = compareMounts(known_, now);
    // The new list is stored before any signal is emitted, so a slot that reads currentMounts
    // already sees it.
    known_ = std::move(now);
    for (const store::MountedVolume& volume : changes.unmounted)
        emit didUnmount(volume);
    for (const store::MountedVolume& volume : changes.mounted)
        emit didMount(volume);
}

store::MountedVolume mountedVolumeAt(const QString& rootPath)
{
    const QStorageInfo storage(rootPath);
    // For a path that is not itself a mount point, QStorageInfo describes the enclosing file
    // system, so the cleaned roots differ. "/media/usb" with nothing mounted gives root "/" and so
    // an unreadable volume; cleanPath also makes "/media/usb/" match.
    const bool readable = storage.isValid() && storage.isReady() &&
                          QDir::cleanPath(storage.rootPath()) == QDir::cleanPath(rootPath);
    if (!readable)
        return {rootPath, false, std::nullopt, std::nullopt};
    return {rootPath, true, storage.bytesTotal(), storage.bytesAvailable()};
}

std::unique_ptr<VolumeWatcher> makeSystemVolumeWatcher(platform::Scheduler& scheduler)
{
    const QDBusConnection bus = QDBusConnection::systemBus();
    if (hasUDisks2(bus)) {
        auto watcher = std::make_unique<UDisks2VolumeWatcher>(bus);
        // A watcher whose subscriptions the bus refused is dropped, and the mount table is tried
        // next.
        if (watcher->isWatching())
            return watcher;
    }
    if (auto watcher = MountTableWatcher::watch(store::systemMountedVolumes))
        return watcher;
    platform::trace("neither UDisks2 nor the mount table can be watched: the mounts are read every 2 seconds");
    return std::make_unique<PollingVolumeWatcher>(store::systemMountedVolumes, scheduler);
}

} // namespace quorvel::shell
