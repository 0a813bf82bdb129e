#pragma once

#include "platform/Clock.h"

#include <memory>

class QObject;

namespace quorvel::platform {

// One-shot timers on a Qt event loop: the closures run on the thread of the context object (the
// application object, so the main thread, unless one is given). schedule() and cancel() may be
// called from any thread; a timer cancelled before it fires never runs.
class QtScheduler final : public Scheduler {
public:
    explicit QtScheduler(QObject* context = nullptr);
    ~QtScheduler() override;
    QtScheduler(const QtScheduler&) = delete;
    QtScheduler& operator=(const QtScheduler&) = delete;

    TimerId schedule(Duration delay, std::function<void()> work) override;
    void cancel(TimerId timer) override;

    // How many stand at the moment: the program keeps one for its main thread.
    static int liveCount();

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace quorvel::platform
