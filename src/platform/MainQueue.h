#pragma once

#include <functional>
#include <memory>

namespace quorvel::platform {

// The hop onto the main thread: one per process, as the main thread is. The program installs a
// dispatcher on the Qt event loop; tests install a ManualMainQueue and pump it.
using MainDispatcher = std::function<void(std::function<void()>)>;

// Answers the dispatcher it replaces.
MainDispatcher setMainDispatcher(MainDispatcher dispatcher);
void postToMain(std::function<void()> work);

// Runs `step` with the object on a later main-thread turn, unless the object is gone by then.
// `alive` watches the object's liveness token: a shared pointer to it that dies with it.
template <class T>
void postToMainWhileAlive(std::weak_ptr<T*> alive, std::function<void(T&)> step)
{
    postToMain([alive = std::move(alive), step = std::move(step)] {
        if (const auto object = alive.lock())
            step(**object);
    });
}

// A main queue that runs nothing until pumped, on the pumping thread.
class ManualMainQueue {
public:
    ManualMainQueue();   // installs itself as the dispatcher
    ~ManualMainQueue();  // puts back the dispatcher it replaced; work still pending is dropped with a trace
    ManualMainQueue(const ManualMainQueue&) = delete;
    ManualMainQueue& operator=(const ManualMainQueue&) = delete;

    // Runs everything posted so far, and what that posts in turn; returns how many closures ran.
    int pump();
    bool empty() const;

private:
    struct State;
    std::shared_ptr<State> state_;
    MainDispatcher replaced_;
};

} // namespace quorvel::platform
