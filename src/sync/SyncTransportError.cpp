/*
 * Turns a failed request's outcome into the numeric codes the error texts know. The request
 * layer's own flags come first: its time-out wins over abortedByRun, and an abort by the run gives
 * kCancelledRequestCode.
 */
#include "sync/SyncTransportError.h"

#include "sync/core/SyncEnums.h"

namespace quorvel::sync {

std::int64_t syncTransportErrorCode(QNetworkReply::NetworkError networkError, bool timedOut, bool abortedByRun)
{
    if (timedOut)
        return static_cast<std::int64_t>(URLTaskNSErrorEnum::connectionTimeOutError);
    if (abortedByRun)
        return kCancelledRequestCode;
    // Only these Qt errors get a specific code. Any other one becomes kUnknownTransportErrorCode.
    switch (networkError) {
    case QNetworkReply::TimeoutError:
        return static_cast<std::int64_t>(URLTaskNSErrorEnum::connectionTimeOutError);
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::HostNotFoundError:
        return static_cast<std::int64_t>(URLTaskNSErrorEnum::cannotConnectToServerError);
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return static_cast<std::int64_t>(URLTaskNSErrorEnum::networkOfflineError);
    default:
        return kUnknownTransportErrorCode;
    }
}

} // namespace quorvel::sync
