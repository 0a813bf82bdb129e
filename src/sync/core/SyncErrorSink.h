#pragma once

#include "platform/Clock.h"
#include "sync/core/SyncErrorType.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace quorvel::platform {
class NotificationCenter;
class UserDefaults;
}

// The one place every synchronisation failure ends.
namespace quorvel::sync {

// Keeps the failure in the program's user defaults (replacing the last one), sets the state
// "error", posts "inkServerSynchronizeStateChanged" with {"syncState": "error"} to `notifications`,
// stamps the time and writes the defaults through. A cancelled request (nsError -999) changes nothing.
// Runs wholly on the caller's thread and touches nothing of the engine: the caller ends its step.
void inkServerSyncErrorHandler(const SyncErrorType& error, platform::UserDefaults& defaults,
                               const platform::Clock& clock, platform::NotificationCenter& notifications);
void inkServerSyncErrorHandler(SyncError errorType, std::int64_t errorCode, std::string errorReason,
                               platform::UserDefaults& defaults, const platform::Clock& clock,
                               platform::NotificationCenter& notifications);

// Whether the stored synchronisation state is the text "error": a run stops at its start then.
bool isSyncErrorOccued(const platform::UserDefaults& defaults);

// A text key's text in the interface language (the key itself when it has none).
using TextLookup = std::function<std::string(std::string_view key)>;

// The text to show for the kept failure; "Undefined Error" when there is none or it cannot be read.
std::string getInkServerSyncErrorReason(const platform::UserDefaults& defaults, const TextLookup& localized);

} // namespace quorvel::sync
