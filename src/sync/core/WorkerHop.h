#pragma once

#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"

#include <functional>
#include <utility>

namespace quorvel::sync {

// Runs `work` on the worker and hands its result to `onMain` on the main thread. When the worker no
// longer takes work, neither runs; whatever `onMain` holds is let go, so a group place in it leaves.
template <typename Result>
void runOnWorker(platform::SerialQueue& worker, std::function<Result()> work, std::function<void(Result)> onMain)
{
    worker.post([work = std::move(work), onMain = std::move(onMain)]() mutable {
        platform::postToMain(
            [result = work(), onMain = std::move(onMain)]() mutable { onMain(std::move(result)); });
    });
}

} // namespace quorvel::sync
