#include "sync/core/RequestRegistry.h"

namespace quorvel::sync {

RequestRegistry::Id RequestRegistry::add(std::function<void()> abort)
{
    {
        std::lock_guard lock(mutex_);
        if (!closed_) {
            const Id id = nextId_++;
            aborts_.emplace(id, std::move(abort));
            return id;
        }
    }
    if (abort)
        abort();
    return 0;
}

void RequestRegistry::remove(Id id)
{
    std::lock_guard lock(mutex_);
    aborts_.erase(id);
}

void RequestRegistry::abortAll()
{
    std::map<Id, std::function<void()>> aborts;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        aborts.swap(aborts_);
    }
    // An abort may end its request at once, which then removes itself: no lock may be held here.
    for (auto& [id, abort] : aborts) {
        if (abort)
            abort();
    }
}

std::size_t RequestRegistry::size() const
{
    std::lock_guard lock(mutex_);
    return aborts_.size();
}

} // namespace quorvel::sync
