/*
 * Small helpers over QNetworkReply, plus BoundedReplyBody, which caps a reply's body. follow makes
 * the tracker, caps Qt's read buffer and connects two handlers through weak pointers. One handler
 * aborts when the announced Content-Length exceeds the limit; the other drains each readyRead into
 * the sink. drain counts bytes and stops at the first overflow or sink refusal, after which calls
 * do nothing.
 */
#include "platform/NetworkReplies.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QUrl>

namespace quorvel::platform {

bool isWebUrl(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    // The scheme is compared lower-cased, so "HTTPS" counts; a link with an empty host is refused.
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
    // A status-class error counts as a transport error only when no HTTP status came with it;
    // every other error counts. Example: a 404 carrying status 404 gives false, and a refused
    // connection gives true.
    return !(statusError && httpStatus(reply));
}

namespace {
// What a reply may hold unread: Qt stops taking from the socket beyond it until the body is read.
constexpr qint64 kReadBufferSize = 1 << 20;
} // namespace

std::shared_ptr<BoundedReplyBody> BoundedReplyBody::follow(QNetworkReply& reply, qint64 limit, Sink sink)
{
    auto body = std::make_shared<BoundedReplyBody>(reply, limit, std::move(sink));
    reply.setReadBufferSize(kReadBufferSize);
    // The handlers hold only weak pointers, so the caller's pointer alone decides the tracker's
    // life. The reply as context object ends the connections when it goes.
    QObject::connect(&reply, &QNetworkReply::metaDataChanged, &reply, [&reply, weak = std::weak_ptr(body)] {
        const auto self = weak.lock();
        const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
        // This is checked on the headers, before any body arrives. Example: with limit 1000, a
        // Content-Length of 5000 aborts at once.
        if (self && announced.isValid() && announced.toLongLong() > self->limit_)
            self->stop(self->tooLarge_);
    });
    QObject::connect(&reply, &QNetworkReply::readyRead, &reply, [weak = std::weak_ptr(body)] {
        if (const auto self = weak.lock())
            self->drain();
    });
    return body;
}

BoundedReplyBody::BoundedReplyBody(QNetworkReply& reply, qint64 limit, Sink sink)
    : reply_(reply), limit_(limit), sink_(std::move(sink))
{
}

void BoundedReplyBody::drain()
{
    if (tooLarge_ || sinkFailed_)
        return;
    const QByteArray piece = reply_.readAll();
    if (piece.isEmpty())
        return;
    received_ += piece.size();
    // The comparison is strictly greater, so a body of exactly limit bytes is accepted.
    if (received_ > limit_)
        stop(tooLarge_);
    else if (!sink_(piece))
        stop(sinkFailed_);
}

void BoundedReplyBody::stop(bool& reason)
{
    reason = true;
    if (reply_.isRunning())
        reply_.abort();
}

} // namespace quorvel::platform
