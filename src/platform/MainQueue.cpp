/*
 * Keeps the process's one main-thread dispatcher behind a lock. It also provides ManualMainQueue,
 * a dispatcher that only queues closures until pumped. setMainDispatcher swaps the installed
 * dispatcher. postToMain copies it under the lock and calls it outside, so a dispatcher may post
 * or be replaced meanwhile.
 */
#include "platform/MainQueue.h"

#include "platform/Trace.h"

#include <deque>
#include <mutex>
#include <utility>

namespace quorvel::platform {
namespace {
std::mutex dispatcherMutex;
MainDispatcher& currentDispatcher()
{
    static MainDispatcher dispatcher;
    return dispatcher;
}
} // namespace

MainDispatcher setMainDispatcher(MainDispatcher dispatcher)
{
    std::lock_guard lock(dispatcherMutex);
    return std::exchange(currentDispatcher(), std::move(dispatcher));
}

void postToMain(std::function<void()> work)
{
    MainDispatcher dispatcher;
    {
        std::lock_guard lock(dispatcherMutex);
        dispatcher = currentDispatcher();
    }
    if (!dispatcher) {
        trace("postToMain: no main queue installed, work dropped");
        return;
    }
    dispatcher(std::move(work));
}

struct ManualMainQueue::State {
    mutable std::mutex mutex;
    std::deque<std::function<void()>> pending;
};

ManualMainQueue::ManualMainQueue()
    : state_(std::make_shared<State>())
{
    // The lambda shares the state, so a dispatcher copy taken just before destruction still has a
    // queue to append to.
    replaced_ = setMainDispatcher([state = state_](std::function<void()> work) {
        std::lock_guard lock(state->mutex);
        state->pending.push_back(std::move(work));
    });
}

ManualMainQueue::~ManualMainQueue()
{
    setMainDispatcher(std::move(replaced_));
    // The previous dispatcher is put back before the leftover closures are counted.
    if (!empty())
        trace("ManualMainQueue: dropped", state_->pending.size(), "pending closures");
}

int ManualMainQueue::pump()
{
    int ran = 0;
    for (;;) {
        std::function<void()> work;
        {
            // The lock is released before each closure runs, so a closure may post again. That
            // work joins this pump, which ends only on finding the queue empty.
            std::lock_guard lock(state_->mutex);
            if (state_->pending.empty())
                return ran;
            work = std::move(state_->pending.front());
            state_->pending.pop_front();
        }
        work();
        ++ran;
    }
}

bool ManualMainQueue::empty() const
{
    std::lock_guard lock(state_->mutex);
    return state_->pending.empty();
}

} // namespace quorvel::platform
