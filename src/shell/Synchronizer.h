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
    // One run from the start; ignored while one runs, while failed runs hold the next back, and once
    // a new sign-in is needed.
    virtual void startSynchronize() = 0;
    // Also forgets that a new sign-in is needed: sign-out calls it.
    virtual void cancelSynchronize() = 0;
    // Sync now: the next start is not held back by the failed runs before it.
    virtual void resetBackOff() = 0;
    // The account service refused the refresh token: only a new sign-in lets runs start again.
    virtual bool isSignInNeeded() const = 0;
};

} // namespace quorvel::shell
