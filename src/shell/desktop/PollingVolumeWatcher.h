#pragma once

#include "platform/Clock.h"
#include "shell/desktop/VolumeWatcher.h"

#include <functional>
#include <optional>

namespace quorvel::shell {

// Reads the mounts every 2 seconds and reports what changed since the last reading.
class PollingVolumeWatcher final : public VolumeWatcher {
    Q_OBJECT
public:
    using MountSource = std::function<std::vector<store::MountedVolume>()>;
    static constexpr platform::Duration interval{2000};

    // Reads the mounts once now, as the baseline. The scheduler must run its timers on this thread.
    PollingVolumeWatcher(MountSource mounts, platform::Scheduler& scheduler, QObject* parent = nullptr);
    ~PollingVolumeWatcher() override;

    std::vector<store::MountedVolume> currentMounts() const override { return known(); }

private:
    void schedule();

    const MountSource mounts_;
    platform::Scheduler& scheduler_;
    std::optional<platform::Scheduler::TimerId> timer_;
};

} // namespace quorvel::shell
