/*
 * Sorts URLs and replies for the note-server code. Only http and https with a host pass as web
 * links; httpStatus reads the status attribute; isTransportError tells a failed transfer from a
 * complete answer with an error status.
 */
#include "store/notebooks/NetworkReplies.h"

#include <QNetworkReply>
#include <QUrl>

namespace quorvel::store {

bool isWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // The scheme is lower-cased, so "HTTPS" passes. A link without a host, such as "http:x",
    // fails.
    return url.isValid() && !url.host().isEmpty() && (scheme == "http" || scheme == "https");
}

std::optional<int> httpStatus(const QNetworkReply& reply)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid())
        return std::nullopt;
    return status.toInt();
}

bool isTransportError(const QNetworkReply& reply)
{
    const QNetworkReply::NetworkError error = reply.error();
    if (error == QNetworkReply::NoError)
        return false;
    // Qt reports 4xx and 5xx answers as content (2xx codes) and server (4xx codes) errors.
    const bool statusError = (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
                             (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
    // An error in the status ranges counts as a complete answer only when a status arrived. A 404
    // is ContentNotFoundError with status 404, so it answers false.
    return !(statusError && httpStatus(reply));
}

} // namespace quorvel::store
