#include "shell/desktop/PollingVolumeWatcher.h"

namespace quorvel::shell {

PollingVolumeWatcher::PollingVolumeWatcher(MountSource mounts, platform::Scheduler& scheduler, QObject* parent)
    : VolumeWatcher(parent), mounts_(std::move(mounts)), scheduler_(scheduler)
{
    setBaseline(mounts_());
    schedule();
}

PollingVolumeWatcher::~PollingVolumeWatcher()
{
    if (timer_)
        scheduler_.cancel(*timer_);
}

void PollingVolumeWatcher::schedule()
{
    // The timer is cancelled with this object, on this thread, so it never outlives it.
    timer_ = scheduler_.schedule(interval, [this] {
        timer_.reset();
        update(mounts_());
        schedule();
    });
}

} // namespace quorvel::shell
