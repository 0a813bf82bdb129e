// The streaming form of the request layer: a download whose body is handed on as it arrives.
#include "sync/SyncHttp.h"

#include "platform/Trace.h"
#include "sync/SyncHttpWatch.h"
#include "sync/SyncTransportError.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <utility>

namespace quorvel::sync {
namespace {

// What Qt may hold for a paused download before it stops reading the socket.
constexpr qint64 kReadBuffer = 1024 * 1024;

} // namespace

struct SyncHttp::Streaming final : Watch, Stream {
    StreamHandlers handlers;
    const platform::Clock* clock = nullptr;
    std::optional<int> status;
    bool headTaken = false;
    bool paused = false;
    bool stopped = false;
    bool finished = false;  // the transfer is over; the end waits for pieces held by a pause
    bool ended = false;
    std::int64_t errorCode = 0;
    // The last bytes of a reply that finished during a pause: the reply goes, its bytes wait here.
    QByteArray held;

    void resume() override
    {
        if (!paused)
            return;
        paused = false;
        takeAvailable();
    }

    // Hands on what Qt holds, piece by piece, until a pause or a stop; then, once the transfer is over
    // and nothing is held back, the end.
    void takeAvailable()
    {
        while (!paused && !stopped) {
            QByteArray piece;
            if (!held.isEmpty())
                piece = std::exchange(held, {});
            else if (reply && reply->isOpen() && reply->bytesAvailable() > 0)
                piece = reply->readAll();
            else
                break;
            const Take take = handlers.piece(std::move(piece));
            if (take == Take::pause)
                paused = true;
            else if (take == Take::stop)
                stop();
        }
        if (finished && !paused)
            end();
    }

    void stop()
    {
        stopped = true;
        if (reply && !reply->isFinished())
            reply->abort();
    }

    void end()
    {
        if (ended)
            return;
        ended = true;
        held = {};
        // Let go of the handlers (and what they hold) only once their end has returned.
        const StreamHandlers last = std::exchange(handlers, {});
        last.end(SyncReply{status, errorCode, {}});
    }
};

SyncHttp::Start SyncHttp::download(const QUrl& url, std::chrono::milliseconds totalLimit,
                                   const StrokeUploadContext& context, StreamHandlers handlers,
                                   std::shared_ptr<Stream>* stream)
{
    if (context.cancelled())
        return Start::cancelled;
    if (!isTransferAddress(url)) {
        platform::trace("sync download refused: not an https address");
        return Start::addressRefused;
    }
    std::optional<std::string> authorization;
    if (mayAuthorize(url)) {
        authorization = this->authorization();
        if (!authorization)
            return Start::noLoginEntry;
    }
    QNetworkReply* reply = services_.network.get(networkRequest(url, authorization, {}));
    reply->setReadBufferSize(kReadBuffer);

    auto streaming = std::make_shared<Streaming>();
    streaming->reply = reply;
    streaming->handlers = std::move(handlers);
    streaming->clock = &services_.clock;
    streaming->started = services_.clock.now();
    streaming->lastActivity = streaming->started;
    streaming->totalLimit = totalLimit;
    if (stream)
        *stream = streaming;

    QObject* const scope = connectionScope(reply);
    const auto active = [streaming] { streaming->lastActivity = streaming->clock->now(); };
    QObject::connect(reply, &QNetworkReply::downloadProgress, scope, active);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, scope, [streaming] {
        QNetworkReply* reply = streaming->reply;
        const QVariant status = reply ? reply->attribute(QNetworkRequest::HttpStatusCodeAttribute) : QVariant();
        if (streaming->headTaken || !status.isValid())
            return;
        streaming->headTaken = true;
        streaming->status = status.toInt();
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        const std::optional<qint64> length = announced.isValid() ? std::optional(announced.toLongLong()) : std::nullopt;
        if (!streaming->handlers.head(*streaming->status, length))
            streaming->stop();
    });
    QObject::connect(reply, &QNetworkReply::readyRead, scope, [streaming] {
        streaming->lastActivity = streaming->clock->now();
        // No byte is handed on before the status has been seen.
        if (streaming->headTaken && !streaming->paused)
            streaming->takeAvailable();
    });
    QObject::connect(reply, &QNetworkReply::finished, scope,
                     [this, alive = std::weak_ptr<bool>(alive_), scope, streaming, requests = context.requests] {
                         QNetworkReply* reply = streaming->reply;
                         endConnectionScope(scope, reply);
                         if (alive.expired())
                             return;
                         services_.scheduler.cancel(streaming->timer);
                         requests->remove(streaming->registration);
                         const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                         if (status.isValid())
                             streaming->status = status.toInt();
                         if (!streaming->stopped && (reply->error() != QNetworkReply::NoError || !streaming->status))
                             streaming->errorCode =
                                 syncTransportErrorCode(reply->error(), streaming->timedOut, streaming->abortedByRun);
                         platform::trace("sync download ended, status:", streaming->status.value_or(0),
                                         "error:", streaming->errorCode);
                         streaming->finished = true;
                         // The reply goes with this turn: what it still holds waits for the resume.
                         if (streaming->paused && !streaming->stopped && reply->isOpen())
                             streaming->held += reply->readAll();
                         if (streaming->stopped || !streaming->headTaken || streaming->errorCode != 0)
                             streaming->end();
                         else if (!streaming->paused)
                             streaming->takeAvailable();
                     });

    scheduleCheck(streaming, std::min(services_.timeout, totalLimit));
    abortOnCancel(streaming, context);
    return Start::started;
}

} // namespace quorvel::sync
