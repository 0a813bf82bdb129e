#pragma once

#include "account/GoogleLoginDataFunction.h"
#include "store/records/UserHandleData.h"
#include "sync/core/StrokeUploadContext.h"

#include <functional>
#include <memory>
#include <string>

namespace quorvel::platform {
class ServiceConfiguration;
}

namespace quorvel::sync {

class SyncHttp;

// The ink-store handle of the signed-in account: asked for once, when the main view finds none stored,
// and kept under the login entry's email. Main thread.
class UserHandleCreation {
public:
    struct Services {
        SyncHttp& http;
        const platform::ServiceConfiguration& configuration;
        account::GoogleLoginDataFunction loginData;
        // Stores the handle for the account; the database's by default.
        std::function<bool(const std::string& account, const store::GoogleAccountUserHandleData&)> save;
    };

    explicit UserHandleCreation(Services services);

    // done runs exactly once, on the main thread: true once the handle is stored, false after any
    // failure (reported first unless it was a cancel), a failed refresh included. The context's count
    // is the handle creation's, which a repeat after a refresh keeps.
    void createUserDataHandle(const StrokeUploadContext& context, std::function<void(bool created)> done);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace quorvel::sync
