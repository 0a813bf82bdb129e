#pragma once

#include <QNetworkReply>

#include <cstdint>

namespace quorvel::sync {

// The code of a request that ended in a transport failure, in the codes the error texts know; timedOut
// and abortedByRun say what the request layer did to it. A time-out is never taken for a cancel, and a
// cancel this program did not ask for is a failure like any other.
std::int64_t syncTransportErrorCode(QNetworkReply::NetworkError networkError, bool timedOut, bool abortedByRun);

} // namespace quorvel::sync
