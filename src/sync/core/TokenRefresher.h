#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace quorvel::sync {

// The access-token refresh as the synchronisation's requests need it; the engine implements it.
class TokenRefresher {
public:
    virtual ~TokenRefresher() = default;
    // Asks the account service for new tokens with the stored refresh token: done(true) once they are
    // stored, done(false) after a failure, which the refresh reports itself. done runs once, on any
    // thread; a refresh that lets go of done without calling it counts as failed.
    virtual void refresh(std::function<void(bool refreshed)> done) = 0;
};

// One refresh at a time for all requests of a run: a request refused while a refresh is under way
// waits for that one instead of spending the refresh token a second time, and every waiting request
// gets its answer. Thread-safe.
class SharedTokenRefresh {
public:
    explicit SharedTokenRefresh(std::shared_ptr<TokenRefresher> refresher);

    void refresh(std::function<void(bool refreshed)> done);
    bool isRefreshing() const;

private:
    struct State;
    class OnceAnswer;
    std::shared_ptr<State> state_;
};

} // namespace quorvel::sync
