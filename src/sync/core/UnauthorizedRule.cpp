/*
 * Decides what follows a 401: a cancel ends it, the retry limit reports and ends it, and otherwise
 * a shared refresh is awaited and, back on the main thread, the request is repeated.
 */
#include "sync/core/UnauthorizedRule.h"

#include "platform/MainQueue.h"
#include "platform/Trace.h"

namespace quorvel::sync {

void handleUnauthorized(const StrokeUploadContext& context, std::function<void()> repeat, std::function<void()> end)
{
    if (context.cancelled()) {
        end();
        return;
    }
    if (context.retryCount->isAtLimit()) {
        context.report(SyncError::dataError, 0, std::string(text(context.retryCount->reason())));
        end();
        return;
    }
    context.refresher->refresh([context, repeat = std::move(repeat), end = std::move(end)](bool refreshed) mutable {
        // The refresh answers on a thread of its own choosing; requests are made on the main thread.
        platform::postToMain([context, refreshed, repeat = std::move(repeat), end = std::move(end)] {
            // Cancel is checked again because the run may have been cancelled while the refresh
            // was under way.
            if (!refreshed || context.cancelled()) {
                end();
                return;
            }
            context.retryCount->refreshed();
            platform::trace("retry count:", context.retryCount->count());
            repeat();
        });
    });
}

} // namespace quorvel::sync
