#pragma once

#include "platform/Value.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

namespace quorvel::platform {

using Duration = std::chrono::milliseconds;

// Wall-clock time, injected wherever a request or a rule depends on "now".
class Clock {
public:
    virtual ~Clock() = default;
    virtual Timestamp now() const = 0;
};

class SystemClock final : public Clock {
public:
    Timestamp now() const override { return std::chrono::system_clock::now(); }
};

// One-shot timers. Where a closure runs is the implementation's to say.
class Scheduler {
public:
    using TimerId = std::uint64_t;
    virtual ~Scheduler() = default;
    virtual TimerId schedule(Duration delay, std::function<void()> work) = 0;
    virtual void cancel(TimerId timer) = 0;
};

// Virtual time for tests: nothing fires until advance() moves the clock past a timer's deadline.
class ManualScheduler final : public Scheduler, public Clock {
public:
    explicit ManualScheduler(Timestamp start = Timestamp{});

    TimerId schedule(Duration delay, std::function<void()> work) override;
    void cancel(TimerId timer) override;
    Timestamp now() const override;

    // Fires due timers in deadline order, on the calling thread.
    void advance(Duration by);
    std::size_t pendingCount() const;

private:
    struct Timer {
        Timestamp deadline;
        std::function<void()> work;
    };
    mutable std::mutex mutex_;
    Timestamp now_;
    TimerId nextId_ = 1;
    std::map<TimerId, Timer> timers_;
};

} // namespace quorvel::platform
