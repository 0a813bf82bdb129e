#pragma once

#include "sync/core/RequestRegistry.h"
#include "sync/core/RetryCounter.h"
#include "sync/core/SyncErrorType.h"
#include "sync/core/TokenRefresher.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace quorvel::sync {

// What every step of a synchronisation run takes from the engine: whose run it is, how it refreshes
// the token, the refresh count of its kind of request, whether the run was cancelled, where its
// failures go and where its requests are kept for a cancel. Copies share all of it but the account;
// a step of another kind copies it with its own count. Every completion asks cancelled() first: once a
// run is cancelled nothing of it is reported, built, sent or marked.
struct StrokeUploadContext {
    std::string account;  // the run's account: what it uploads and marks
    std::shared_ptr<SharedTokenRefresh> refresher = std::make_shared<SharedTokenRefresh>(nullptr);
    std::shared_ptr<RetryCounter> retryCount = std::make_shared<RetryCounter>(SyncFailDataEnum::strokeUploadFail);
    std::shared_ptr<std::atomic<bool>> cancelFlag = std::make_shared<std::atomic<bool>>(false);
    // Empty: the error sink below.
    SyncErrorReport reporter;
    // The program's error sink (the engine's, over its defaults and clock); also where a stroke's link
    // that does not decode is told.
    SyncErrorReport errorSink;
    std::shared_ptr<RequestRegistry> requests = std::make_shared<RequestRegistry>();

    bool cancelled() const { return cancelFlag->load(); }
    // To the reporter, unless the run was cancelled.
    void report(SyncError error, std::int64_t code = 0, std::string reason = {}) const;
    // Sets the flag, then aborts every request under way; later ones are aborted as they start.
    void cancel() const;
    StrokeUploadContext withRetryCount(std::shared_ptr<RetryCounter> counter) const;
};

} // namespace quorvel::sync
