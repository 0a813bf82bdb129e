#pragma once

#include "platform/Clock.h"
#include "sync/core/SyncErrorType.h"

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// The one place every synchronisation failure ends.
namespace quorvel::sync {

// Keeps the failure in the standard user defaults (replacing the last one), sets the state
// "error", posts "inkServerSynchronizeStateChanged" with {"syncState": "error"}, stamps the time
// and writes the defaults through. A cancelled request (nsError -999) changes nothing.
// Runs wholly on the caller's thread and touches nothing of the engine: the caller ends its step.
void inkServerSyncErrorHandler(const SyncErrorType& error, const platform::Clock& clock = platform::SystemClock::shared());
void inkServerSyncErrorHandler(SyncError errorType, std::int64_t errorCode, std::string errorReason,
                               const platform::Clock& clock = platform::SystemClock::shared());

// Whether the stored synchronisation state is the text "error": a run stops at its start then.
bool isSyncErrorOccued();

// A text key's text in the interface language (the key itself when it has none).
using TextLookup = std::function<std::string(std::string_view key)>;

// The text to show for the kept failure; "Undefined Error" when there is none or it cannot be read.
std::string getInkServerSyncErrorReason(const TextLookup& localized);

} // namespace quorvel::sync
