/*
 * Implements a manually driven clock and timer queue: schedule stores a closure under a rising id,
 * and advance runs every timer that is due by the new time.
 */
#include "platform/Clock.h"

#include <algorithm>

namespace quorvel::platform {

ManualScheduler::ManualScheduler(Timestamp start)
    : now_(start)
{
}

Scheduler::TimerId ManualScheduler::schedule(Duration delay, std::function<void()> work)
{
    std::lock_guard lock(mutex_);
    const TimerId id = nextId_++;
    timers_.emplace(id, Timer{now_ + delay, std::move(work)});
    return id;
}

void ManualScheduler::cancel(TimerId timer)
{
    std::lock_guard lock(mutex_);
    timers_.erase(timer);
}

Timestamp ManualScheduler::now() const
{
    std::lock_guard lock(mutex_);
    return now_;
}

void ManualScheduler::advance(Duration by)
{
    std::unique_lock lock(mutex_);
    const Timestamp target = now_ + by;
    for (;;) {
        // Earliest deadline first; equal deadlines in the order they were scheduled.
        auto due = std::min_element(timers_.begin(), timers_.end(), [](const auto& a, const auto& b) {
            return a.second.deadline < b.second.deadline;
        });
        if (due == timers_.end() || due->second.deadline > target)
            break;
        // The max keeps now_ from moving backwards when a deadline lies before the current time,
        // as with a zero or negative delay.
        now_ = std::max(now_, due->second.deadline);
        auto work = std::move(due->second.work);
        timers_.erase(due);
        // The lock is released while work runs, so it can schedule or cancel timers; a timer it
        // schedules that is due by the target fires in this same call.
        lock.unlock();
        work();
        lock.lock();
    }
    now_ = target;
}

std::size_t ManualScheduler::pendingCount() const
{
    std::lock_guard lock(mutex_);
    return timers_.size();
}

} // namespace quorvel::platform
