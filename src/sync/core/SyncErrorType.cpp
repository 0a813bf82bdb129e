/*
 * Writes a failure as a three-member JSON object and reads it back strictly, with its kind by
 * name.
 */
#include "sync/core/SyncErrorType.h"

namespace quorvel::sync {

std::optional<std::string> encodeSyncErrorType(const SyncErrorType& error)
{
    const json record{{"errorType", std::string(text(error.errorType))},
                      {"errorCode", error.errorCode},
                      {"errorReason", error.errorReason}};
    try {
        // A compact dump with the strict handler, which throws on a reason that is not valid
        // UTF-8; that throw becomes nullopt here.
        return record.dump(-1, ' ', false, json::error_handler_t::strict);
    } catch (const json::exception&) {
        return std::nullopt;
    }
}

bool readJson(const json& value, SyncErrorType& into, std::string& error)
{
    std::string kind;
    // All three members must be present with their types, or reading fails with the reader's
    // message.
    if (!JsonObjectReader(value, error)
             .required("errorType", kind)
             .required("errorCode", into.errorCode)
             .required("errorReason", into.errorReason)
             .ok())
        return false;
    // A kind's text must match a known name exactly, such as "dataError".
    const auto known = syncErrorFromText(kind);
    if (!known) {
        error = "\"errorType\": unknown kind " + kind;
        return false;
    }
    into.errorType = *known;
    return true;
}

} // namespace quorvel::sync
