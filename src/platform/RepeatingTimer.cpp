/*
 * Keeps the timer's state in a shared State; the scheduled closures hold only a weak pointer to it
 * and the generation that was current when they were armed. cancel() bumps the generation, so a
 * closure from an earlier run returns without acting. Each firing arms the next one-shot before it
 * calls the tick.
 */
#include "platform/RepeatingTimer.h"

#include <optional>

namespace quorvel::platform {

struct RepeatingTimer::State : std::enable_shared_from_this<State> {
    explicit State(Scheduler& s) : scheduler(s) {}

    void arm()
    {
        timer = scheduler.schedule(interval, [weak = weak_from_this(), run = generation] {
            const auto state = weak.lock();
            if (!state || state->generation != run)
                return;
            // Re-armed before the tick, so a stop() inside the tick cancels this new timer.
            state->arm();
            // A copy: the tick may stop or restart this timer.
            const auto tick = state->tick;
            tick();
        });
    }
    void cancel()
    {
        ++generation;
        if (timer)
            scheduler.cancel(*timer);
        timer.reset();
    }

    Scheduler& scheduler;
    Duration interval{};
    std::function<void()> tick;
    std::optional<Scheduler::TimerId> timer;
    std::uint64_t generation = 0;
};

RepeatingTimer::RepeatingTimer(Scheduler& scheduler)
    : state_(std::make_shared<State>(scheduler))
{
}

RepeatingTimer::~RepeatingTimer()
{
    state_->cancel();
}

void RepeatingTimer::start(Duration interval, std::function<void()> tick)
{
    state_->cancel();
    state_->interval = interval;
    state_->tick = std::move(tick);
    state_->arm();
    // Copied for the same reason as in arm(): the tick may replace the stored one.
    const auto fire = state_->tick;
    fire();
}

void RepeatingTimer::stop()
{
    state_->cancel();
}

bool RepeatingTimer::isRunning() const
{
    return state_->timer.has_value();
}

} // namespace quorvel::platform
