#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>

// The requests of one synchronisation run that are under way, so that a cancel can stop them all.
namespace quorvel::sync {

class RequestRegistry {
public:
    using Id = std::uint64_t;

    // Keeps abort until remove(); after abortAll() it is called at once instead and 0 is returned.
    Id add(std::function<void()> abort);
    void remove(Id id);
    // Calls every kept abort once, outside the lock, and refuses every later request.
    void abortAll();
    std::size_t size() const;

private:
    mutable std::mutex mutex_;
    std::map<Id, std::function<void()>> aborts_;
    Id nextId_ = 1;
    bool closed_ = false;
};

} // namespace quorvel::sync
