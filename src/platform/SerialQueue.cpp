#include "platform/SerialQueue.h"

#include "platform/Trace.h"

#include <pthread.h>

namespace quorvel::platform {
namespace {
thread_local SerialQueue* currentQueue = nullptr;
}

SerialQueue* SerialQueue::current()
{
    return currentQueue;
}

SerialQueue::SerialQueue(std::string name) : name_(std::move(name)) {}

SerialQueue::~SerialQueue()
{
    shutdown();
}

bool SerialQueue::post(std::function<void()> work)
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_) {
            trace("SerialQueue", name_, "is stopping: work refused");
            return false;
        }
        pending_.push_back(std::move(work));
        // The thread comes with the first work: most queues of a start have nothing to do yet, and
        // every thread the start makes is one more to create, to wake for each memory change and to join.
        if (!worker_.joinable())
            worker_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
    return true;
}

void SerialQueue::waitUntilIdle()
{
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_.empty() && !busy_; });
}

void SerialQueue::shutdown()
{
    {
        std::lock_guard lock(mutex_);
        if (stopping_ && !worker_.joinable())
            return;
        stopping_ = true;
    }
    wake_.notify_one();
    if (worker_.joinable() && !isCurrent())
        worker_.join();
}

void SerialQueue::run()
{
    // Linux limits thread names to 15 characters.
    pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
    currentQueue = this;
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (pending_.empty()) {
            idle_.notify_all();
            return;
        }
        auto work = std::move(pending_.front());
        pending_.pop_front();
        busy_ = true;
        lock.unlock();
        work();
        lock.lock();
        busy_ = false;
        if (pending_.empty())
            idle_.notify_all();
    }
}

} // namespace quorvel::platform
