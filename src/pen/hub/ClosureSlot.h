#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace quorvel::pen {

namespace detail {

// One closure with one holder at a time: a later set() replaces the earlier closure. Views
// install closures on the main thread while pens call them on their parsing queues, so the slot is
// guarded; a call copies the closure under the lock (a reference count, no allocation) and runs
// it outside, so a closure may replace itself or take as long as it needs.
template <typename Closure>
class GuardedClosure {
public:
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

protected:
    std::shared_ptr<const Closure> current() const
    {
        std::lock_guard lock(mutex_);
        return closure_;
    }

private:
    mutable std::mutex mutex_;
    std::shared_ptr<const Closure> closure_;
};

} // namespace detail

// A callback closure that only hears of an event.
template <typename... Args>
class ClosureSlot : public detail::GuardedClosure<std::function<void(Args...)>> {
public:
    // Calls the closure when one is set; says whether one was.
    template <typename... CallArgs>
    bool operator()(CallArgs&&... args) const
    {
        const auto closure = this->current();
        if (!closure)
            return false;
        (*closure)(std::forward<CallArgs>(args)...);
        return true;
    }
};

// A callback closure whose answer the caller acts on.
template <typename Result, typename... Args>
class AnsweringClosureSlot : public detail::GuardedClosure<std::function<Result(Args...)>> {
public:
    // The closure's answer; none when no closure is set.
    template <typename... CallArgs>
    std::optional<Result> operator()(CallArgs&&... args) const
    {
        const auto closure = this->current();
        if (!closure)
            return std::nullopt;
        return (*closure)(std::forward<CallArgs>(args)...);
    }
};

} // namespace quorvel::pen
