#pragma once

#include "sync/core/SyncEnums.h"

#include <atomic>
#include <memory>

namespace quorvel::sync {

// The token refreshes that one kind of request has spent on 401 answers in a run. Requests of a kind
// share it, whatever thread they answer on.
class RetryCounter {
public:
    static constexpr int kLimit = 3;

    // reason: what a kind that gives up reports. Most kinds start again from 0 after an accepted
    // answer; the metadata update is cleared by the run's reset alone.
    explicit RetryCounter(SyncFailDataEnum reason, bool clearedByAcceptedAnswer = true)
        : reason_(reason), clearedByAcceptedAnswer_(clearedByAcceptedAnswer)
    {
    }
    // One count under two reasons: the storage file list keeps a single count whether it serves the
    // download or the upload, and names the one it served when it gives up.
    RetryCounter(SyncFailDataEnum reason, const RetryCounter& sharingCountOf)
        : reason_(reason), clearedByAcceptedAnswer_(sharingCountOf.clearedByAcceptedAnswer_),
          count_(sharingCountOf.count_)
    {
    }

    SyncFailDataEnum reason() const { return reason_; }
    int count() const { return count_->load(); }
    bool isAtLimit() const { return count() >= kLimit; }

    void refreshed() { ++*count_; }
    void accepted()
    {
        if (clearedByAcceptedAnswer_)
            count_->store(0);
    }
    void reset() { count_->store(0); }

private:
    const SyncFailDataEnum reason_;
    const bool clearedByAcceptedAnswer_;
    std::shared_ptr<std::atomic<int>> count_ = std::make_shared<std::atomic<int>>(0);
};

} // namespace quorvel::sync
