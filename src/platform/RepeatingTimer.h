#pragma once

#include "platform/Clock.h"

#include <functional>
#include <memory>

namespace quorvel::platform {

// A repeating timer on a scheduler, as the program's windows keep theirs: starting it replaces a
// running one (never two at once), and it fires once at once when started. Used on one thread;
// the tick runs where the scheduler runs its closures.
class RepeatingTimer {
public:
    explicit RepeatingTimer(Scheduler& scheduler);
    ~RepeatingTimer();
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

    void start(Duration interval, std::function<void()> tick);
    void stop();
    bool isRunning() const;

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace quorvel::platform
