/*
 * Keeps one program-wide sink behind a mutex, with an atomic flag telling whether one is
 * installed, so trace calls skip formatting without locking.
 */
#include "platform/Trace.h"

#include <memory>
#include <mutex>
#include <utility>

namespace quorvel::platform {
namespace {
std::atomic<bool> enabled{false};
std::mutex sinkMutex;
TraceSink& currentSink()
{
    static TraceSink sink;
    return sink;
}
} // namespace

TraceSink setTraceSink(TraceSink sink)
{
    std::lock_guard lock(sinkMutex);
    // Set under the lock, so the flag follows whichever sink was installed last.
    enabled = static_cast<bool>(sink);
    return std::exchange(currentSink(), std::move(sink));
}

bool traceEnabled()
{
    return enabled.load(std::memory_order_relaxed);
}

void emitTrace(std::string_view line)
{
    std::lock_guard lock(sinkMutex);
    if (currentSink())
        currentSink()(line);
}

} // namespace quorvel::platform
