/*
 * Counts a group's members under one mutex and fires the single notification when the count
 * reaches zero after notify has been asked for. enter() raises the count and hands out a shared
 * Place; whichever comes first of leave() or the last copy's destruction lowers it through left().
 * Both notify() and left() take the callback under the lock and post it to the main thread only
 * after unlocking, so done never runs under the mutex.
 */
#include "sync/core/TaskGroup.h"

#include "platform/MainQueue.h"
#include "platform/Trace.h"

#include <atomic>

namespace quorvel::sync {

struct TaskGroup::Membership::Place {
    explicit Place(std::shared_ptr<TaskGroup> group) : group(std::move(group)) {}
    ~Place() { leave(); }

    void leave()
    {
        // The exchange lets only the first of leave() and the destructor reach the group, even
        // from two threads.
        if (!hasLeft.exchange(true))
            group->left();
    }

    const std::shared_ptr<TaskGroup> group;
    std::atomic<bool> hasLeft{false};
};

void TaskGroup::Membership::leave()
{
    if (place_)
        place_->leave();
}

bool TaskGroup::Membership::isMember() const
{
    return place_ && !place_->hasLeft.load();
}

std::shared_ptr<TaskGroup> TaskGroup::make()
{
    return std::shared_ptr<TaskGroup>(new TaskGroup());
}

TaskGroup::Membership TaskGroup::enter()
{
    {
        std::lock_guard lock(mutex_);
        ++members_;
    }
    return Membership(std::make_shared<Membership::Place>(shared_from_this()));
}

void TaskGroup::notify(std::function<void()> done)
{
    std::function<void()> due;
    {
        std::lock_guard lock(mutex_);
        if (notifyAsked_) {
            platform::trace("TaskGroup: a second notification is ignored");
            return;
        }
        notifyAsked_ = true;
        done_ = std::move(done);
        due = takeDueNotification();
    }
    if (due)
        platform::postToMain(std::move(due));
}

std::size_t TaskGroup::memberCount() const
{
    std::lock_guard lock(mutex_);
    return members_;
}

void TaskGroup::left()
{
    std::function<void()> due;
    {
        std::lock_guard lock(mutex_);
        if (members_ == 0)
            return;
        --members_;
        due = takeDueNotification();
    }
    if (due)
        platform::postToMain(std::move(due));
}

std::function<void()> TaskGroup::takeDueNotification()
{
    // Example: with two members and notify asked, the first leave gives 1 and nothing; the second
    // gives 0 and hands done over, once.
    if (members_ != 0 || !notifyAsked_ || notified_)
        return {};
    notified_ = true;
    return std::move(done_);
}

} // namespace quorvel::sync
