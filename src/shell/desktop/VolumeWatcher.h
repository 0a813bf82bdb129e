#pragma once

#include "store/files/TavoVolumes.h"

#include <QMetaType>
#include <QObject>

#include <memory>
#include <vector>

namespace quorvel::platform {
class Scheduler;
}

namespace quorvel::shell {

// What changed between two lists of mounts, by root path, each in the order of its list.
struct MountChanges {
    std::vector<store::MountedVolume> mounted;
    std::vector<store::MountedVolume> unmounted;
};
MountChanges compareMounts(const std::vector<store::MountedVolume>& before,
                           const std::vector<store::MountedVolume>& after);

// Follows the system's mounts: the mounts known now, then each mount and unmount by its root path.
// Lives on the GUI thread and reports there; unmounts come before mounts within one change.
class VolumeWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual std::vector<store::MountedVolume> currentMounts() const = 0;

Q_SIGNALS:
    void didMount(const quorvel::store::MountedVolume& volume);
    void didUnmount(const quorvel::store::MountedVolume& volume);

protected:
    // Replaces the known mounts with `now` and reports the difference.
    void update(std::vector<store::MountedVolume> now);
    const std::vector<store::MountedVolume>& known() const { return known_; }
    // Sets the mounts known at start: nothing is reported for them.
    void setBaseline(std::vector<store::MountedVolume> now) { known_ = std::move(now); }

private:
    std::vector<store::MountedVolume> known_;
};

// UDisks2 on the system bus when it is there; otherwise the kernel's mount table, read as it
// changes; failing that, read every 2 seconds on the scheduler (which runs its timers on the GUI thread).
std::unique_ptr<VolumeWatcher> makeSystemVolumeWatcher(platform::Scheduler& scheduler);

// The mount as the file system reports it at `rootPath`; unreadable when nothing is mounted there.
store::MountedVolume mountedVolumeAt(const QString& rootPath);

} // namespace quorvel::shell

Q_DECLARE_METATYPE(quorvel::store::MountedVolume)
