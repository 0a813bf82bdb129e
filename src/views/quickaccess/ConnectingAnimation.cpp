#include "views/quickaccess/ConnectingAnimation.h"

#include <utility>

namespace quorvel::views {

ConnectingAnimation::ConnectingAnimation(platform::Scheduler& scheduler, std::function<void(int image)> show)
    : scheduler_(scheduler), show_(std::move(show))
{
}

ConnectingAnimation::~ConnectingAnimation()
{
    if (timer_)
        scheduler_.cancel(*timer_);
}

void ConnectingAnimation::start()
{
    if (timer_)
        scheduler_.cancel(*timer_);
    frame_ = 0;
    show_(1);
    scheduleNext();
}

void ConnectingAnimation::stop()
{
    if (timer_)
        scheduler_.cancel(*std::exchange(timer_, std::nullopt));
    show_(0);
}

platform::Duration ConnectingAnimation::offsetOf(long long frame)
{
    // Rounded to the millisecond from the start, so the thirds do not drift.
    return platform::Duration((frame * cycle.count() * 2 + frameCount) / (frameCount * 2));
}

void ConnectingAnimation::scheduleNext()
{
    // The timer is cancelled with this object, on the scheduler's thread, so it never outlives it.
    timer_ = scheduler_.schedule(offsetOf(frame_ + 1) - offsetOf(frame_), [this] {
        timer_.reset();
        ++frame_;
        show_(static_cast<int>(frame_ % frameCount) + 1);
        scheduleNext();
    });
}

} // namespace quorvel::views
