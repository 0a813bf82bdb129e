/*
 * Turns the kept failure into a text to show. The reader takes the stored data value, decodes it
 * as a SyncErrorType and picks a text key by its kind. Network codes get their own keys, and other
 * codes are put into a generic text. Anything missing or unreadable becomes "Undefined Error".
 */
#include "platform/LocalizedFormat.h"
#include "platform/SyncKeys.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "sync/core/SyncErrorSink.h"

#include <vector>

namespace quorvel::sync {
namespace {

constexpr std::string_view kUndefinedError = "Undefined Error";

// Any code may be cast here; one that matches none of the three named cases falls through to the
// generic text. For example -1 gives the "undefined_errorCode" text formatted with -1.
std::string networkText(std::int64_t code, const TextLookup& localized)
{
    switch (static_cast<URLTaskNSErrorEnum>(code)) {
    case URLTaskNSErrorEnum::networkOfflineError: return localized("Error_InkServer_networkOffline");
    case URLTaskNSErrorEnum::cannotConnectToServerError: return localized("Error_InkServer_cannotConnectToServer");
    case URLTaskNSErrorEnum::connectionTimeOutError: return localized("Error_InkServer_connectionTimeOut");
    }
    return platform::formatWithInteger(localized("Error_InkServer_undefined_errorCode"), code);
}

std::string reasonText(const SyncErrorType& error, const TextLookup& localized)
{
    switch (error.errorType) {
    case SyncError::googleLoginInfoNotFoundError: return localized("Error_InkServer_loginInfoNotFound");
    case SyncError::decodingError: return localized("Error_InkServer_decodingError");
    case SyncError::refreshTokenExpiredError: return localized("Error_InkServer_refreshToken_expired");
    case SyncError::nsError: return networkText(error.errorCode, localized);
    // For an HTTP failure, errorCode is the status, for example 500, put into the generic text.
    case SyncError::httpResponseError:
        return platform::formatWithInteger(localized("Error_InkServer_undefined_errorCode"), error.errorCode);
    // For example, the reason "Fail_Stroke_Upload" is looked up as its own key and put into the
    // retry text; the reason "foo" puts "Undefined" there instead.
    case SyncError::dataError: {
        // The reason is shown only when it names a kind of request; anything else is "Undefined".
        const std::string request = syncFailDataFromText(error.errorReason) ? localized(error.errorReason)
                                                                            : std::string("Undefined");
        return platform::formatWithText(localized("Error_InkServer_synchronize_Fail_exceededRetryCount"), request);
    }
    }
    // Reached only when errorType holds a value outside the enumerators.
    return std::string(kUndefinedError);
}

} // namespace

std::string getInkServerSyncErrorReason(const platform::UserDefaults& defaults, const TextLookup& localized)
{
    platform::trace("========== getInkServerSyncErrorReason ==========");
    // Only a data value is a kept failure; a text under the key is not read.
    const auto bytes = platform::valueAs<std::vector<std::uint8_t>>(
        defaults.value(platform::syncKeys::defaultsKey::inkServerSynchronize_FailReaseon));
    // No stored value, or a value of another type, gives the default text.
    if (!bytes)
        return std::string(kUndefinedError);
    // The bytes are read as JSON text. A record that does not parse, lacks a member or names an
    // unknown kind gives the default text.
    const auto error =
        decodeJson<SyncErrorType>(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!error)
        return std::string(kUndefinedError);
    std::string reason = reasonText(*error, localized);
    platform::trace(error->errorType == SyncError::httpResponseError ? "ErrorReason:" : "ErrorReason :", reason);
    return reason;
}

} // namespace quorvel::sync
