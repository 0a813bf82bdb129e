#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace quorvel::platform {

// A named worker thread that runs closures one at a time, in the order they were posted; the thread
// starts with the first closure.
// Destruction runs everything already posted, then joins; posts after that are refused.
// A queue is never destroyed by a closure running on it.
class SerialQueue {
public:
    explicit SerialQueue(std::string name);
    ~SerialQueue();
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    const std::string& name() const { return name_; }

    // Returns false (and runs nothing) once the queue is shutting down.
    bool post(std::function<void()> work);

    // Blocks until everything posted before this call has run. Must not be called from the queue itself.
    void waitUntilIdle();

    // Runs the remaining closures and stops the thread; idempotent.
    void shutdown();

    bool isCurrent() const { return current() == this; }
    // The queue whose closure is running on this thread; none on any other thread. Work posted to it
    // runs after the closure that posted it has finished.
    static SerialQueue* current();

private:
    void run();

    std::string name_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> pending_;
    bool stopping_ = false;
    bool busy_ = false;
    std::thread worker_;
};

} // namespace quorvel::platform
