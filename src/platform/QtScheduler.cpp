/*
 * Runs delayed work on a Qt object's thread. schedule stores the closure under a fresh id in state
 * shared with the timers. It then queues a hop to the context's thread, which starts a single-shot
 * timer for the time left. Whichever of the timer and cancel takes the id first gets the closure.
 * The destructor clears the map, so pending timers then find nothing.
 */
#include "platform/QtScheduler.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <map>
#include <mutex>

namespace quorvel::platform {
namespace {
// Counts the QtScheduler objects alive, as read by liveCount.
std::atomic<int> live{0};
}

struct QtScheduler::State {
    QPointer<QObject> context;
    std::mutex mutex;
    TimerId nextId = 1;
    std::map<TimerId, std::function<void()>> pending;

    std::function<void()> take(TimerId timer)
    {
        std::lock_guard lock(mutex);
        auto found = pending.find(timer);
        if (found == pending.end())
            return {};
        // The closure leaves the map before it runs, so it runs at most once, and it runs without
        // the lock held.
        auto work = std::move(found->second);
        pending.erase(found);
        return work;
    }
};

QtScheduler::QtScheduler(QObject* context)
    : state_(std::make_shared<State>())
{
    // Without a context the application object is used; QPointer becomes null if that object is
    // destroyed.
    state_->context = context ? context : QCoreApplication::instance();
    ++live;
}

QtScheduler::~QtScheduler()
{
    --live;
    std::lock_guard lock(state_->mutex);
    state_->pending.clear();
}

int QtScheduler::liveCount()
{
    return live;
}

Scheduler::TimerId QtScheduler::schedule(Duration delay, std::function<void()> work)
{
    TimerId timer = 0;
    {
        std::lock_guard lock(state_->mutex);
        timer = state_->nextId++;
        state_->pending.emplace(timer, std::move(work));
    }
    QObject* context = state_->context.data();
    // With the context gone, the id is still returned and the closure kept, but no timer is
    // started for it.
    if (!context)
        return timer;
    // The deadline counts from now, not from when the context's thread gets to the hop.
    const auto deadline = std::chrono::steady_clock::now() + delay;
    QMetaObject::invokeMethod(
        context,
        [state = state_, timer, deadline] {
            // The time left is rounded up and clamped at zero. Example: 2.3 ms left waits 3 ms,
            // and a deadline already past fires on the next turn.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
            QTimer::singleShot(std::max(left, std::chrono::milliseconds(0)), state->context.data(), [state, timer] {
                if (auto work = state->take(timer))
                    work();
            });
        },
        Qt::QueuedConnection);
    return timer;
}

void QtScheduler::cancel(TimerId timer)
{
    state_->take(timer);
}

} // namespace quorvel::platform
