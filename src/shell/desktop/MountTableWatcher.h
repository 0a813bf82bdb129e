#pragma once

#include "platform/FileDescriptor.h"
#include "shell/desktop/VolumeWatcher.h"

#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace quorvel::shell {

// Reads the mounts again whenever the kernel marks the mount table changed: /proc/self/mountinfo
// polls exceptional (POLLPRI) after each mount and unmount. Nothing runs while nothing changes.
class MountTableWatcher final : public VolumeWatcher {
    Q_OBJECT
public:
    using MountSource = std::function<std::vector<store::MountedVolume>()>;
    static constexpr const char* mountTable = "/proc/self/mountinfo";

    // Reads the mounts once now, as the baseline; none when the table cannot be opened.
    static std::unique_ptr<MountTableWatcher> watch(MountSource mounts, const char* table = mountTable);

    std::vector<store::MountedVolume> currentMounts() const override { return known(); }

private:
    MountTableWatcher(MountSource mounts, int table);

    const MountSource mounts_;
    const platform::FileDescriptor table_;
    QSocketNotifier notifier_;  // after the descriptor: it stops watching before that is closed
};

} // namespace quorvel::shell
