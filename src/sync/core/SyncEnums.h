#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

// The named values of the synchronisation. Each text is what is stored, posted or shown as a key:
// keep the texts exactly as they are.
namespace quorvel::sync {

// The kind of a synchronisation failure; its text is its name.
enum class SyncError {
    googleLoginInfoNotFoundError,
    decodingError,
    refreshTokenExpiredError,
    nsError,
    httpResponseError,
    dataError,
};

std::string_view text(SyncError error);
std::optional<SyncError> syncErrorFromText(std::string_view text);

// The kinds of request that gave up after too many refused tokens; the texts are text keys.
enum class SyncFailDataEnum {
    handleDataFail,
    strokeDownloadFail,
    strokeUploadFail,
    dataPointerUpdateFail,
    audioFileDownloadFail,
    audioFileUploadFail,
    metadataUpdateFail,
};

std::string_view text(SyncFailDataEnum reason);
std::optional<SyncFailDataEnum> syncFailDataFromText(std::string_view text);

// Transport failures that have a text of their own, by their network error codes.
enum class URLTaskNSErrorEnum : std::int64_t {
    connectionTimeOutError = -1001,
    cannotConnectToServerError = -1004,
    networkOfflineError = -1009,
};

// The code of a request that was cancelled: not a failure.
inline constexpr std::int64_t kCancelledRequestCode = -999;
// Any other transport failure, and a reply too large to take.
inline constexpr std::int64_t kUnknownTransportErrorCode = -1;

enum class InkServerSynchronizeState { none, running, finished, error };

// What one stroke upload carries: upload items per request, strokes per item.
enum class InkServerSendingDataSize : std::size_t { pagePerOnce = 5, strokePerOnce = 500 };

constexpr std::size_t sendingLimit(InkServerSendingDataSize size)
{
    return static_cast<std::size_t>(size);
}

std::string_view text(InkServerSynchronizeState state);
std::optional<InkServerSynchronizeState> synchronizeStateFromText(std::string_view text);

// The content type written into an uploaded recording's metadata.
enum class MetaDataContentTypeEnum { strokeExist, strokeNotExist };

std::string_view text(MetaDataContentTypeEnum type);
std::optional<MetaDataContentTypeEnum> metaDataContentTypeFromText(std::string_view text);

} // namespace quorvel::sync
