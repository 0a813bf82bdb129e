#pragma once

#include <optional>

class QNetworkReply;
class QUrl;

namespace quorvel::store {

// True for http and https links, the only ones the note server's data may make us fetch.
bool isWebUrl(const QUrl& url);

// The HTTP status of a reply, or nothing when no HTTP answer arrived.
std::optional<int> httpStatus(const QNetworkReply& reply);

// A failure of the transfer itself (no connection, time-out, cut-off body), as opposed to a
// complete answer with an error status.
bool isTransportError(const QNetworkReply& reply);

} // namespace quorvel::store
