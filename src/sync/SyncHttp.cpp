/*
 * Sends synchronisation requests through the shared access manager and watches each one until it
 * ends. send and put first check the cancel, the address and the login entry. start then builds
 * the QNetworkRequest, attaches the body or file and parents it to the reply, and watch gathers
 * the reply body in a shared Exchange while tracking traffic. A scheduled check aborts a request
 * that stays silent past the time-out, and a registration in the run's registry aborts it on
 * cancel. The finished handler clears both, turns the status and error into a SyncReply and calls
 * done, unless this layer has gone.
 */
#include "sync/SyncHttp.h"

#include "platform/ServiceConfiguration.h"
#include "platform/Trace.h"
#include "sync/SyncHttpWatch.h"
#include "sync/SyncTransportError.h"

#include <QBuffer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace quorvel::sync {
namespace {

// A request body read straight from the caller's text, which it keeps alive as long as the reply.
class BodyDevice final : public QBuffer {
public:
    // The buffer wraps the string's bytes without copying them, so holding body_ is what keeps
    // them valid while the reply reads. start() parents the device to the reply.
    explicit BodyDevice(std::shared_ptr<const std::string> body)
        : body_(std::move(body))
    {
        setData(QByteArray::fromRawData(body_->data(), static_cast<qsizetype>(body_->size())));
        open(QIODevice::ReadOnly);
    }

private:
    std::shared_ptr<const std::string> body_;
};

QString originOf(const QUrl& url)
{
    return url.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::StripTrailingSlash)
        .toString();
}

} // namespace

QNetworkRequest SyncHttp::networkRequest(const QUrl& url, const std::optional<std::string>& authorization,
                                         const QByteArray& contentType)
{
    QNetworkRequest built(url);
    if (authorization)
        built.setRawHeader("Authorization", QByteArray::fromStdString(*authorization));
    if (!contentType.isEmpty())
        built.setRawHeader("Content-Type", contentType);
    // With the manual policy, a 3xx comes back to the caller as it is, so the Authorization header
    // is never carried along a redirect.
    built.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return built;
}

struct SyncHttp::Exchange : Watch {
    QByteArray body;
    // watch() replaces this with the request's own limit; the default only holds until then.
    qint64 maxBytes = SyncHttp::kMaxReplyBytes;
    bool tooLarge = false;
};

SyncHttp::SyncHttp(Services services)
    : services_(std::move(services))
{
}

std::optional<std::string> SyncHttp::authorization() const
{
    const auto entry = services_.loginData.getUserGoogleAccountData();
    if (!entry)
        return std::nullopt;
    return entry->authorization();
}

bool SyncHttp::mayAuthorize(const QUrl& url) const
{
    // The configuration's scheme rule comes first. After that, only an exact origin match with a
    // non-empty configured address allows the token, so an empty entry matches nothing.
    if (!services_.configuration.mayCarrySecrets(url))
        return false;
    const QString origin = originOf(url);
    for (const std::string& address : services_.configuration.tokenAddresses()) {
        if (!address.empty() && origin == QString::fromStdString(address))
            return true;
    }
    return false;
}

SyncHttp::Start SyncHttp::send(const Request& request, const StrokeUploadContext& context,
                               std::function<void(SyncReply)> done)
{
    if (context.cancelled())
        return Start::cancelled;
    const std::optional<std::string> authorization = this->authorization();
    // A login entry is required only when the address would carry the token. An address that may
    // not carry it falls through to the overload below, which refuses it.
    if (mayAuthorize(request.url) && !authorization)
        return Start::noLoginEntry;
    // An empty string reaches only addresses the next overload refuses, because it checks
    // mayAuthorize the same way; so an empty Authorization header is never sent.
    return send(request, authorization.value_or(std::string()), context, std::move(done));
}

SyncHttp::Start SyncHttp::send(const Request& request, const std::string& authorization,
                               const StrokeUploadContext& context, std::function<void(SyncReply)> done)
{
    if (context.cancelled())
        return Start::cancelled;
    // Applies to caller-supplied credentials too, so they never go outside the configured token
    // origins.
    if (!mayAuthorize(request.url)) {
        platform::trace("sync request refused: not a configured https service address");
        return Start::addressRefused;
    }
    watch(start(request, authorization), request, context, std::move(done));
    return Start::started;
}

bool SyncHttp::isTransferAddress(const QUrl& url) const
{
    // Unlike mayAuthorize, this needs no origin match: an absolute address, no user info and the
    // configuration's scheme rule are enough.
    return url.isValid() && !url.isRelative() && url.userInfo().isEmpty() && services_.configuration.mayCarrySecrets(url);
}

SyncHttp::Start SyncHttp::put(const FileUpload& upload, const StrokeUploadContext& context,
                              std::function<void(SyncReply)> done)
{
    if (context.cancelled())
        return Start::cancelled;
    // The file must be present and valid before its descriptor is taken.
    if (!isTransferAddress(upload.url) || !upload.file || !upload.file->valid()) {
        platform::trace("sync upload refused: not an https transfer address");
        return Start::addressRefused;
    }
    std::optional<std::string> authorization;
    // The token goes only to a token origin; anywhere else the PUT carries no Authorization. A
    // token origin without a login entry refuses the upload.
    if (mayAuthorize(upload.url)) {
        authorization = this->authorization();
        if (!authorization)
            return Start::noLoginEntry;
    }
    // The watch gets a bodiless PUT description, used only for method, address and content type,
    // with the default reply limit and no padding.
    watch(start(upload, authorization), Request{"PUT", upload.url, upload.contentType, nullptr}, context,
          std::move(done));
    return Start::started;
}

QNetworkReply* SyncHttp::start(const FileUpload& upload, const std::optional<std::string>& authorization)
{
    QNetworkRequest built = networkRequest(upload.url, authorization, upload.contentType);
    // The declared length is the one measured at opening, not the file's current size.
    built.setHeader(QNetworkRequest::ContentLengthHeader, QVariant::fromValue(upload.length));
    // A file the access manager can seek in is read a piece at a time as the socket drains, and again
    // from its start if the request has to be resent.
    auto* device = new QFile;
    // With AutoCloseHandle, the QFile closes the released descriptor itself.
    device->open(upload.file->release(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle);
    QNetworkReply* reply = services_.network.put(built, device);
    // Parenting to the reply deletes the device together with the reply, once the access manager
    // has finished reading from it.
    device->setParent(reply);
    return reply;
}

bool SyncHttp::started(Start start, const StrokeUploadContext& context)
{
    // A cancel is not reported, and each other refusal reports once. False tells the caller that
    // no completion will come.
    switch (start) {
    case Start::started:
        return true;
    case Start::cancelled:
        break;
    case Start::noLoginEntry:
        platform::trace("sync request: no login entry... return");
        context.report(SyncError::googleLoginInfoNotFoundError);
        break;
    case Start::addressRefused:
        // An address refusal is reported as a transport failure with the generic code.
        context.report(SyncError::nsError, kUnknownTransportErrorCode);
        break;
    }
    return false;
}

bool SyncHttp::answered(const SyncReply& reply, const StrokeUploadContext& context)
{
    // After a cancel nothing is reported, even when a status arrived.
    if (context.cancelled())
        return false;
    // Without a status, the transport code is reported. With one, errorCode is not looked at here,
    // even when the body was cut short.
    if (!reply.status) {
        context.report(SyncError::nsError, reply.errorCode);
        return false;
    }
    return true;
}

QNetworkReply* SyncHttp::start(const Request& request, const std::string& authorization)
{
    QNetworkRequest built = networkRequest(request.url, authorization, request.contentType);
    // A bodiless request goes through sendCustomRequest, which takes any method name.
    if (!request.body)
        return services_.network.sendCustomRequest(built, request.method);
    // Content-Length is set from the string's size up front, because the device reads the bytes in
    // place.
    built.setHeader(QNetworkRequest::ContentLengthHeader, QVariant::fromValue(qint64(request.body->size())));
    auto* device = new BodyDevice(request.body);
    // POST and PUT use their own calls; any other method with a body goes as a custom request.
    QNetworkReply* reply = request.method == "POST" ? services_.network.post(built, device)
                           : request.method == "PUT" ? services_.network.put(built, device)
                                                     : services_.network.sendCustomRequest(built, request.method, device);
    device->setParent(reply);
    return reply;
}

void SyncHttp::watch(QNetworkReply* reply, const Request& request, const StrokeUploadContext& context,
                     std::function<void(SyncReply)> done)
{
    auto exchange = std::make_shared<Exchange>();
    exchange->reply = reply;
    // The per-request limit replaces the default, so the header check, each readyRead check and
    // the final check all compare against it.
    exchange->maxBytes = request.maxReplyBytes;
    exchange->started = services_.clock.now();
    exchange->lastActivity = exchange->started;

    const platform::Clock* clock = &services_.clock;
    QObject* const scope = connectionScope(reply);
    // Both upload and download progress count as traffic, so a long upload is not timed out while
    // it is still sending.
    const auto active = [clock, exchange] { exchange->lastActivity = clock->now(); };
    QObject::connect(reply, &QNetworkReply::uploadProgress, scope, active);
    QObject::connect(reply, &QNetworkReply::downloadProgress, scope, active);
    QObject::connect(reply, &QNetworkReply::metaDataChanged, scope, [reply, exchange, padding = request.replyPadding] {
        const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
        if (!announced.isValid())
            return;
        // An announced length past the limit aborts before any body is read. tooLarge then keeps
        // the body out of the result.
        if (announced.toLongLong() > exchange->maxBytes) {
            exchange->tooLarge = true;
            reply->abort();
            return;
        }
        // The body is read into place: a known length makes one buffer, padding included.
        exchange->body.reserve(announced.toLongLong() + padding);
    });
    QObject::connect(reply, &QNetworkReply::readyRead, scope, [clock, reply, exchange] {
        exchange->lastActivity = clock->now();
        const qint64 available = reply->bytesAvailable();
        // Checked before reading, so an unannounced or understated length is still caught as the
        // bytes arrive.
        if (exchange->body.size() + available > exchange->maxBytes) {
            exchange->tooLarge = true;
            reply->abort();
            return;
        }
        const qsizetype had = exchange->body.size();
        // Reads straight into the grown buffer, then trims to what read() returned; a negative
        // result counts as zero.
        exchange->body.resize(had + available);
        const qint64 read = reply->read(exchange->body.data() + had, available);
        exchange->body.resize(had + std::max<qint64>(read, 0));
    });
    QObject::connect(reply, &QNetworkReply::finished, scope,
                     [this, alive = std::weak_ptr<bool>(alive_), reply, scope, exchange, requests = context.requests,
                      done = std::move(done)] {
                         endConnectionScope(scope, reply);
                         // Once the layer has gone, done is not called and its scheduler and
                         // registry are not touched.
                         if (alive.expired())
                             return;
                         // Timer and registration are cleared first, so neither can abort a reply
                         // that has already finished.
                         services_.scheduler.cancel(exchange->timer);
                         requests->remove(exchange->registration);
                         // Appends bytes still held after the last readyRead. That read bypasses
                         // readyRead's limit, so the size is checked again below.
                         if (reply->isOpen() && !exchange->tooLarge)
                             exchange->body += reply->readAll();
                         if (exchange->body.size() > exchange->maxBytes)
                             exchange->tooLarge = true;
                         SyncReply result;
                         const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
                         if (status.isValid())
                             result.status = status.toInt();
                         // Oversize always gives the generic code, even with a status. Otherwise a
                         // Qt error or a missing status maps through syncTransportErrorCode, using
                         // the time-out and cancel flags.
                         if (exchange->tooLarge)
                             result.errorCode = kUnknownTransportErrorCode;
                         else if (reply->error() != QNetworkReply::NoError || !result.status)
                             result.errorCode = syncTransportErrorCode(reply->error(), exchange->timedOut, exchange->abortedByRun);
                         // An oversized body is dropped entirely, not truncated.
                         if (!exchange->tooLarge)
                             result.body = std::move(exchange->body);
                         platform::trace("sync request ended, status:", result.status.value_or(0), "error:", result.errorCode);
                         done(std::move(result));
                     });

    scheduleCheck(exchange, services_.timeout);
    abortOnCancel(exchange, context);
}

void SyncHttp::scheduleCheck(const std::shared_ptr<Watch>& watch, std::chrono::milliseconds after)
{
    // The timer holds only weak pointers, so a released watch or a destroyed layer turns the check
    // into a no-op.
    watch->timer = services_.scheduler.schedule(
        after, [this, alive = std::weak_ptr<bool>(alive_), weak = std::weak_ptr<Watch>(watch)] {
            const auto watched = weak.lock();
            if (watched && !alive.expired())
                checkLimits(watched);
        });
}

// Ends a request that has been silent for the idle limit or has run for its whole limit.
void SyncHttp::checkLimits(const std::shared_ptr<Watch>& watch)
{
    if (!watch->reply || watch->reply->isFinished())
        return;
    const platform::Timestamp now = services_.clock.now();
    // The deadline is the idle limit counted from the last traffic, capped by the total limit
    // counted from the start. For example, with a 60 s time-out, traffic at 50 s and a 90 s total
    // limit, due is min(110, 90) = 90 s.
    platform::Timestamp due = watch->lastActivity + services_.timeout;
    if (watch->totalLimit)
        due = std::min(due, watch->started + *watch->totalLimit);
    if (now < due) {
        // Not yet due: the check re-arms for exactly the time remaining instead of polling.
        scheduleCheck(watch, std::chrono::duration_cast<std::chrono::milliseconds>(due - now));
        return;
    }
    platform::trace("sync request timed out");
    // Set before abort(), so the finished handler that the abort leads to maps the failure to the
    // time-out code.
    watch->timedOut = true;
    watch->reply->abort();
}

void SyncHttp::abortOnCancel(const std::shared_ptr<Watch>& watch, const StrokeUploadContext& context)
{
    // The abort is posted to the reply's object through invokeMethod, and the reply is checked
    // again when that call runs.
    watch->registration = context.requests->add([weak = std::weak_ptr<Watch>(watch)] {
        const auto alive = weak.lock();
        if (!alive || !alive->reply)
            return;
        QMetaObject::invokeMethod(alive->reply, [alive] {
            if (!alive->reply)
                return;
            // Set before abort(), so the finished handler reports the run's cancel code rather
            // than a generic failure.
            alive->abortedByRun = true;
            alive->reply->abort();
        });
    });
}

} // namespace quorvel::sync
