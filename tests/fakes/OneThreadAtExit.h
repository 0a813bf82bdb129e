#pragma once

#include <chrono>
#include <filesystem>
#include <iterator>
#include <thread>

namespace quorvel::fakes {

// For a test program whose library threads (Qt's D-Bus connection thread, the radio's thread) end
// only as the process ends: at exit, before the leak check, waits briefly until the main thread is
// the last one. The leak checker does not look into a thread still on its way out, so the data that
// thread held would read as leaked. Made before main, so at exit it runs after every static made
// during the run, Qt's among them.
struct OneThreadAtExit {
    ~OneThreadAtExit()
    {
        const auto threads = [] {
            std::error_code ignored;
            return std::distance(std::filesystem::directory_iterator("/proc/self/task", ignored),
                                 std::filesystem::directory_iterator());
        };
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (threads() > 1 && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};
inline OneThreadAtExit oneThreadAtExit;

} // namespace quorvel::fakes
