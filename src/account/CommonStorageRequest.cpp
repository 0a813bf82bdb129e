/*
 * Sends GETs to the common storage service and reports a single CommonStorageReply to `done`. The
 * address is checked against the configuration before anything is sent. Body pieces are collected
 * through a BoundedReplyBody into a shared buffer. When the reply finishes, it counts as answered
 * only if it stayed under the limit, had no transport error and carried an HTTP status, and only
 * then is the body copied into the answer.
 */
#include "account/CommonStorageRequest.h"

#include "platform/ServiceConfiguration.h"
#include "platform/Trace.h"
#include "platform/NetworkReplies.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

// Traces name the path and the status only: never the application key.
namespace quorvel::account {
namespace {
// The service's records are a few hundred bytes; nothing it says about the program comes near this.
constexpr qint64 kMaximumReplyBytes = 1 << 20;
} // namespace

bool isUtf8Text(const QByteArray& body)
{
    // The whole body must be decoded for hasError to see a bad byte sequence; the decoded text
    // itself is thrown away.
    QStringDecoder decoder(QStringDecoder::Utf8);
    [[maybe_unused]] const QString text = decoder.decode(body);
    return !decoder.hasError();
}

void getFromCommonStorage(QNetworkAccessManager& network, const platform::ServiceConfiguration& configuration,
                          const std::string& address, const CommonStorageHeaders& extraHeaders,
                          std::chrono::milliseconds timeout, QObject* context,
                          std::function<void(const CommonStorageReply&)> done)
{
    const QUrl url(QString::fromStdString(address), QUrl::StrictMode);
    if (!configuration.mayCarrySecrets(url)) {
        platform::trace("common storage: the address is not https; nothing is sent");
        // The refusal still goes through the event loop, so `done` never runs inside this call,
        // and binding it to `context` drops it if `context` is deleted first.
        QTimer::singleShot(0, context, [done = std::move(done)] { done({}); });
        return;
    }
    QNetworkRequest request(url);
    request.setRawHeader("appkey", QByteArray::fromStdString(configuration.appKey()));
    for (const auto& [name, value] : extraHeaders)
        request.setRawHeader(name, value);
    request.setTransferTimeout(static_cast<int>(timeout.count()));
    QNetworkReply* reply = network.get(request);
    // The buffer and the bounded reader are shared with the finished handler, which keeps them
    // alive after this function returns.
    auto body = std::make_shared<QByteArray>();
    auto bounded = platform::BoundedReplyBody::follow(*reply, kMaximumReplyBytes, [body](const QByteArray& piece) {
        body->append(piece);
        // Every piece is accepted here; the limit is enforced by the bounded reader, which reports
        // it through tooLarge.
        return true;
    });
    QObject::connect(reply, &QNetworkReply::finished, context, [reply, bounded, body, done = std::move(done)] {
        bounded->drain();
        CommonStorageReply answer;
        answer.status = platform::httpStatus(*reply);
        // A 404 that arrives whole is answered with status 404, but isOK is false, so it is
        // traced. A transport error leaves answered false and the body empty.
        answer.answered = !bounded->tooLarge() && !platform::isTransportError(*reply) && answer.status.has_value();
        if (answer.answered)
            answer.body = *body;
        if (!answer.isOK())
            platform::trace("common storage: no answer from", reply->url().path().toStdString(), "status",
                            answer.status.value_or(0), "error", reply->error());
        done(answer);
    });
    // A reply whose context went first is still taken off the manager.
    QObject::connect(reply, &QNetworkReply::finished, reply, &QObject::deleteLater);
}

} // namespace quorvel::account
