/*
 * Fetches the firmware list over HTTP, one request at a time, and hands a FirmwareListAnswer to
 * the caller's callback. requestFirmwareList drops any earlier reply and collects the body through
 * BoundedReplyBody, capped at maxListBytes. When the reply finishes, reply_ is cleared before
 * `done` runs, so isRunning is false inside the callback. answerOf sorts the reply into one of the
 * four kinds.
 */
#include "recorder/panel/TavoFirmwareClient.h"

#include "platform/Trace.h"
#include "platform/NetworkReplies.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

using quorvel::platform::trace;

namespace quorvel::recorder {
namespace {
// The transfer time-out: 60 s without progress.
constexpr int kTimeoutMs = 60'000;

FirmwareListAnswer answerOf(QNetworkReply& reply, const QByteArray& body, bool tooLarge)
{
    // Qt flags a 404 as an error too, but any status is the server's answer.
    const auto status = platform::httpStatus(reply);
    // No HTTP status at all (no connection, time-out) gives the default, noAnswer.
    if (!status) {
        trace("tavoFirmwarLatestVersionChecker error:", reply.errorString().toStdString());
        return {};
    }
    if (*status != 200) {
        trace("tavoFirmwarLatestVersionChecker status:", *status);
        return {FirmwareListAnswer::Kind::notOk, {}};
    }
    // An oversized body is not decoded but reported as undecodable, with `why` naming the limit
    // for the trace.
    std::string why = tooLarge ? "larger than " + std::to_string(TavoFirmwareClient::maxListBytes) + " bytes" : "";
    const std::string_view text(body.constData(), static_cast<std::size_t>(body.size()));
    auto list = tooLarge ? std::nullopt : decodeFirmwareList(text, why);
    if (!list) {
        trace("tavoFirmwarLatestVersionChecker decode error:", why);
        return {FirmwareListAnswer::Kind::undecodable, {}};
    }
    return {FirmwareListAnswer::Kind::decoded, std::move(*list)};
}
} // namespace

TavoFirmwareClient::TavoFirmwareClient(QNetworkAccessManager& network, QUrl listUrl)
    : network_(network), listUrl_(std::move(listUrl))
{
}

TavoFirmwareClient::~TavoFirmwareClient()
{
    drop();
}

void TavoFirmwareClient::drop()
{
    // Without a request under way there is nothing to drop.
    if (!reply_)
        return;
    // Disconnected first: aborting finishes the reply at once.
    QObject::disconnect(reply_, nullptr, nullptr, nullptr);
    reply_->abort();
    reply_->deleteLater();
    reply_.clear();
}

void TavoFirmwareClient::requestFirmwareList(Done done)
{
    drop();
    QNetworkRequest request(listUrl_);
    request.setTransferTimeout(kTimeoutMs);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply* reply = network_.get(request);
    reply_ = reply;
    auto body = std::make_shared<QByteArray>();
    const auto bounded = platform::BoundedReplyBody::follow(*reply, maxListBytes, [body](const QByteArray& piece) {
        body->append(piece);
        return true;
    });
    // The reply is the context object, so the handler cannot run after the reply is deleted;
    // because drop disconnects first, an aborted request never calls `done`.
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, body, bounded, done = std::move(done)] {
        bounded->drain();
        // Cleared before `done`, so a new request started from the callback does not abort this
        // finished reply.
        reply_.clear();
        reply->deleteLater();
        done(answerOf(*reply, *body, bounded->tooLarge()));
    });
}

} // namespace quorvel::recorder
