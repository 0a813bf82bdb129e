#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <utility>

namespace quorvel::pen {

// One callback closure with one holder at a time: a later set() replaces the earlier closure.
// Views install closures on the main thread while pens call them on their parsing queues, so the
// slot is guarded; a call copies the closure under the lock (a reference count, no allocation) and
// runs it outside, so a closure may replace itself or take as long as it needs.
template <typename... Args>
class ClosureSlot {
public:
    using Closure = std::function<void(Args...)>;

    void set(Closure closure)
    {
        auto installed = closure ? std::make_shared<const Closure>(std::move(closure)) : nullptr;
        std::lock_guard lock(mutex_);
        std::swap(closure_, installed);
        // The replaced closure is released after the lock, by `installed`'s destructor.
    }
    void reset() { set(nullptr); }

    bool isSet() const
    {
        std::lock_guard lock(mutex_);
        return closure_ != nullptr;
    }

    // Calls the closure when one is set; says whether one was.
    template <typename... CallArgs>
    bool operator()(CallArgs&&... args) const
    {
        std::shared_ptr<const Closure> closure;
        {
            std::lock_guard lock(mutex_);
            closure = closure_;
        }
        if (!closure)
            return false;
        (*closure)(std::forward<CallArgs>(args)...);
        return true;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Closure> closure_;
};

} // namespace quorvel::pen
