#pragma once

#include <chrono>
#include <thread>

namespace quorvel::fakes {

// How long a test waits for a condition before it fails instead of hanging. Generous on purpose: a
// condition that holds ends the wait at once, so only a fault waits this long, and a busy machine
// never turns a slow pass into a failure.
inline constexpr std::chrono::seconds kHangGuard{120};

// The one wait of the tests: lets time pass with `step` until the condition holds; false only when
// the hang guard ran out first.
template <typename Condition, typename Step>
bool waitUntil(Condition condition, Step step)
{
    const auto guard = std::chrono::steady_clock::now() + kHangGuard;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > guard)
            return false;
        step();
    }
    return true;
}

// For work another thread does.
template <typename Condition>
bool waitUntil(Condition condition)
{
    return waitUntil(condition, [] { std::this_thread::sleep_for(std::chrono::milliseconds(1)); });
}

} // namespace quorvel::fakes
