#pragma once

#include <functional>

namespace quorvel::shell {

// The cloud synchronisation as the windows reach it. Main thread.
class Synchronizer {
public:
    virtual ~Synchronizer() = default;

    // Asks the ink store for the signed-in account's handle, its retry count zeroed first; `done`
    // gets true on the main thread once the handle is stored, false when there is none.
    virtual void createUserDataHandle(std::function<void(bool created)> done) = 0;
    // One run from the start; ignored while one runs.
    virtual void startSynchronize() = 0;
    virtual void cancelSynchronize() = 0;
};

} // namespace quorvel::shell
