/*
 * Keeps a run's cancel flag and reporting rules, and copies the context for steps of another kind;
 * every copy shares the flag, the registry and the error route.
 */
#include "sync/core/StrokeUploadContext.h"

namespace quorvel::sync {

// A report that comes after a cancel is dropped, even one made by a request the cancel aborted.
void StrokeUploadContext::report(SyncError error, std::int64_t code, std::string reason) const
{
    if (cancelled())
        return;
    SyncErrorType failure{error, code, std::move(reason)};
    if (reporter)
        reporter(failure);
    else if (errorSink)
        errorSink(failure);
}

void StrokeUploadContext::cancel() const
{
    // The flag is set before the abort, so the completions of the aborted requests already see the
    // run as cancelled.
    cancelFlag->store(true);
    requests->abortAll();
}

StrokeUploadContext StrokeUploadContext::withRetryCount(std::shared_ptr<RetryCounter> counter) const
{
    // The copy still shares every pointer; only the retry counter is its own.
    StrokeUploadContext copy = *this;
    copy.retryCount = std::move(counter);
    return copy;
}

} // namespace quorvel::sync
