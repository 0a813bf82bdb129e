/*
 * Ends each synchronisation failure. The handler skips cancelled requests. For any other failure
 * it keeps the encoded failure as bytes, stores and announces the "error" state, stamps the fail
 * time and writes the defaults through, in that order. The second overload only builds the record
 * and passes it on.
 */
#include "sync/core/SyncErrorSink.h"

#include "platform/NotificationCenter.h"
#include "platform/SyncKeys.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"

#include <vector>

namespace quorvel::sync {

using namespace platform::syncKeys;

void inkServerSyncErrorHandler(const SyncErrorType& error, platform::UserDefaults& defaults,
                               const platform::Clock& clock, platform::NotificationCenter& notifications)
{
    platform::trace("=====> inkServerSyncErrorHandler");
    if (error.errorType == SyncError::nsError)
        platform::trace("nsError, errorCode:", error.errorCode);
    else
        platform::trace(text(error.errorType));
    // Only nsError with -999 is skipped; an httpResponseError whose code is -999 is still
    // recorded.
    if (error.errorType == SyncError::nsError && error.errorCode == kCancelledRequestCode) {
        platform::trace("is Cnacel task. return");
        return;
    }

    // Kept as bytes, as a data value: the reason reader takes nothing else.
    if (const auto record = encodeSyncErrorType(error))
        defaults.set(defaultsKey::inkServerSynchronize_FailReaseon, std::vector<std::uint8_t>(record->begin(), record->end()));

    platform::trace("InkServer state set: error");
    const std::string state(text(InkServerSynchronizeState::error));
    // The state is stored before the notification is posted, so a listener that reads the defaults
    // already finds "error".
    defaults.set(defaultsKey::inkServerSynchronizeState, state);
    notifications.post(notification::inkServerSynchronizeStateChanged, {{std::string(userInfoKey::syncState), state}});
    defaults.set(defaultsKey::lastSynchronizedDate_Fail, clock.now());
    defaults.synchronize();
}

void inkServerSyncErrorHandler(SyncError errorType, std::int64_t errorCode, std::string errorReason,
                               platform::UserDefaults& defaults, const platform::Clock& clock,
                               platform::NotificationCenter& notifications)
{
    inkServerSyncErrorHandler(SyncErrorType{errorType, errorCode, std::move(errorReason)}, defaults, clock,
                              notifications);
}

} // namespace quorvel::sync
