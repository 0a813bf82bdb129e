/*
 * Merges concurrent token refresh requests into one call to the refresher. Each caller's done is
 * queued, only the caller that finds no refresh under way starts one, and the single answer is
 * handed to every queued done. The answer travels through a shared OnceAnswer, so it is given
 * exactly once, and as false when the refresher drops its callback unanswered.
 */
#include "sync/core/TokenRefresher.h"

#include "platform/Trace.h"

#include <atomic>

namespace quorvel::sync {

struct SharedTokenRefresh::State {
    std::shared_ptr<TokenRefresher> refresher;
    mutable std::mutex mutex;
    std::vector<std::function<void(bool)>> waiting;
    bool refreshing = false;

    void answer(bool refreshed)
    {
        std::vector<std::function<void(bool)>> answered;
        {
            std::lock_guard lock(mutex);
            // The queue is taken and the flag cleared before any done runs, outside the lock, so a
            // done that asks for a new refresh starts a fresh round instead of joining the one
            // just answered.
            answered.swap(waiting);
            refreshing = false;
        }
        for (auto& done : answered)
            done(refreshed);
    }
};

// The answer of one refresh: given once, and as a failure when the refresh drops it unanswered.
class SharedTokenRefresh::OnceAnswer {
public:
    explicit OnceAnswer(std::shared_ptr<SharedTokenRefresh::State> state) : state_(std::move(state)) {}
    ~OnceAnswer()
    {
        if (!answered_.load()) {
            platform::trace("token refresh ended without an answer: taken as failed");
            give(false);
        }
    }
    void give(bool refreshed)
    {
        if (!answered_.exchange(true))
            state_->answer(refreshed);
    }

private:
    std::shared_ptr<SharedTokenRefresh::State> state_;
    std::atomic<bool> answered_{false};
};

SharedTokenRefresh::SharedTokenRefresh(std::shared_ptr<TokenRefresher> refresher)
    : state_(std::make_shared<State>())
{
    state_->refresher = std::move(refresher);
}

void SharedTokenRefresh::refresh(std::function<void(bool refreshed)> done)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->waiting.push_back(std::move(done));
        if (state_->refreshing)
            return;
        state_->refreshing = true;
    }
    if (!state_->refresher) {
        state_->answer(false);
        return;
    }
    auto answer = std::make_shared<OnceAnswer>(state_);
    state_->refresher->refresh([answer](bool refreshed) { answer->give(refreshed); });
}

bool SharedTokenRefresh::isRefreshing() const
{
    std::lock_guard lock(state_->mutex);
    return state_->refreshing;
}

} // namespace quorvel::sync
