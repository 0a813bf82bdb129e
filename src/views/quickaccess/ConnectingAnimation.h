#pragma once

#include "platform/Clock.h"

#include <functional>
#include <optional>

namespace quorvel::views {

// The pens box's connecting animation: images 1, 2 and 3 in turn, one 2-second cycle, until stopped.
// Frames fall on whole thirds of the cycle from the start (0, 667, 1333, 2000 ms, ...), on the
// scheduler's thread.
class ConnectingAnimation {
public:
    static constexpr int frameCount = 3;
    static constexpr platform::Duration cycle{2000};

    // `show` gets the image number 1 to 3, or 0 when the animation stops.
    ConnectingAnimation(platform::Scheduler& scheduler, std::function<void(int image)> show);
    ~ConnectingAnimation();
    ConnectingAnimation(const ConnectingAnimation&) = delete;
    ConnectingAnimation& operator=(const ConnectingAnimation&) = delete;

    // Starts again from image 1, also while running.
    void start();
    void stop();
    bool isRunning() const { return timer_.has_value(); }

private:
    void scheduleNext();
    static platform::Duration offsetOf(long long frame);

    platform::Scheduler& scheduler_;
    const std::function<void(int)> show_;
    std::optional<platform::Scheduler::TimerId> timer_;
    long long frame_ = 0;
};

} // namespace quorvel::views
