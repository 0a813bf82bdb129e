#pragma once

#include <chrono>
#include <thread>

namespace quorvel::tests {

// Waits for something another thread does; the ceiling is only there so a fault fails instead of hanging.
template <typename Predicate>
bool waitUntil(Predicate done, std::chrono::milliseconds ceiling = std::chrono::seconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + ceiling;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

} // namespace quorvel::tests
