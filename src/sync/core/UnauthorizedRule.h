#pragma once

#include "sync/core/StrokeUploadContext.h"

#include <functional>

namespace quorvel::sync {

// The one rule for a request answered 401, whatever its kind. Below the kind's limit the token is
// refreshed; once that succeeds the kind's count goes up by one and `repeat` sends the same request
// again (it reads the new token as it builds it). A failed refresh has reported itself, and `end`
// runs. At the limit: dataError with the kind's reason, then `end`. After a cancel only `end` runs.
// Whatever holds a place in a task group keeps it in these closures until one of them has run, so
// the group cannot complete while a refresh is under way. After a refresh both run on the main thread.
void handleUnauthorized(const StrokeUploadContext& context, std::function<void()> repeat, std::function<void()> end);

} // namespace quorvel::sync
