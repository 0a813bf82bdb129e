#pragma once

#include "sync/core/StrictJson.h"
#include "sync/core/SyncEnums.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quorvel::sync {

// One synchronisation failure: its kind, the transport error's code or the HTTP status (else 0),
// and for dataError the SyncFailDataEnum text of the request that gave up (else empty).
struct SyncErrorType {
    SyncError errorType = SyncError::decodingError;
    std::int64_t errorCode = 0;
    std::string errorReason;

    bool operator==(const SyncErrorType&) const = default;
};

// Where a failure goes. The program's error sink is inkServerSyncErrorHandler over its defaults and
// clock; an empty one drops the failure.
using SyncErrorReport = std::function<void(const SyncErrorType& error)>;

// {"errorType":…,"errorCode":…,"errorReason":…}; nothing when the reason is not valid UTF-8.
std::optional<std::string> encodeSyncErrorType(const SyncErrorType& error);
// All three members required; an unknown kind fails.
bool readJson(const json& value, SyncErrorType& into, std::string& error);

} // namespace quorvel::sync
