#pragma once

#include "account/GoogleLoginDataFunction.h"
#include "sync/core/StrokeUploadContext.h"
#include "sync/core/TokenRefresher.h"

#include <functional>
#include <memory>

namespace quorvel::platform {
class ServiceConfiguration;
}

namespace quorvel::sync {

class SyncHttp;

// The token refresh at the account service: the stored refresh token for new tokens, written into the
// stored login entry. Every completion runs exactly once, false whenever no new entry was written (no
// entry, no answer, a cancel, another account signed in meanwhile). The engine wraps it in one
// SharedTokenRefresh, so one refresh at a time serves every request refused with 401. Main thread.
class AccountTokenRefresher final : public TokenRefresher {
public:
    struct Services {
        SyncHttp& http;
        const platform::ServiceConfiguration& configuration;
        account::GoogleLoginDataFunction loginData;
        // Where the refresh's failures go (the engine's reporter).
        std::function<void(const SyncErrorType&)> reporter;
    };

    explicit AccountTokenRefresher(Services services);

    void refresh(std::function<void(bool refreshed)> done) override;
    void reissueAccessTokenUsingRefreshTokenWithCompletion(std::function<void(bool refreshed)> done);
    // Aborts the refresh under way (its completion gets false and writes nothing); later ones go on.
    void cancel();

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace quorvel::sync
