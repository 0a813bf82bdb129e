#pragma once

#include "account/GoogleLoginDataFunction.h"
#include "platform/Clock.h"
#include "platform/FileDescriptor.h"
#include "sync/core/StrokeUploadContext.h"

#include <QByteArray>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;
class QNetworkRequest;

namespace quorvel::platform {
class ServiceConfiguration;
}

namespace quorvel::sync {

// How a synchronisation request ended. A status means an answer came, and callers decide by it
// first. errorCode is 0 when nothing failed; otherwise the transport failure in the codes the error
// texts know (-1001 timed out, -1004 cannot connect, -1009 offline, -999 cancelled by the run, -1 any
// other), also after a status when the body was cut short or grew past the request's limit.
struct SyncReply {
    std::optional<int> status;
    std::int64_t errorCode = 0;
    QByteArray body;
};

// The bytes from body.data() on that lie in its buffer: its size and the free space after it. Not
// capacity(): Qt may keep free space before the data as well, and capacity() counts it.
inline std::size_t readableLength(const QByteArray& body)
{
    // data_ptr() has no const form before Qt 6.5; it only reads here and never detaches.
    const qsizetype after = const_cast<QByteArray&>(body).data_ptr().freeSpaceAtEnd();
    return static_cast<std::size_t>(body.size() + std::max<qsizetype>(after, 0));
}

// The one way the synchronisation talks to the maker's services, on the program's one access
// manager. Each request reads the Authorization from the stored login entry as it is built, goes only
// to a configured service address over https (http only to loopback, and only where the configuration
// allows it), follows no redirect and times out after a minute without traffic. No token, header or
// body is traced.
// Main thread.
class SyncHttp {
public:
    static constexpr std::chrono::milliseconds kTimeout{std::chrono::seconds(60)};
    static constexpr qint64 kMaxReplyBytes = 16 * 1024 * 1024;

    struct Services {
        QNetworkAccessManager& network;
        const platform::ServiceConfiguration& configuration;
        account::GoogleLoginDataFunction loginData;
        // The time-out's timers run on the main thread.
        platform::Scheduler& scheduler;
        const platform::Clock& clock;
        std::chrono::milliseconds timeout = kTimeout;
    };

    struct Request {
        QByteArray method;
        QUrl url;
        QByteArray contentType;  // empty: no Content-Type header
        // Sent as it is, without a copy; none: no body.
        std::shared_ptr<const std::string> body;
        // A reply body past this size is not taken.
        qint64 maxReplyBytes = kMaxReplyBytes;
        // Bytes of capacity kept free past the reply body's end, for a reader that looks ahead.
        qsizetype replyPadding = 0;
    };

    // A file's bytes sent with PUT to an address the storage handed out. The file is read as the
    // connection takes it, never whole, and closed when the request ends.
    struct FileUpload {
        QUrl url;
        QByteArray contentType;
        std::shared_ptr<platform::FileDescriptor> file;  // open for reading, at its start
        qint64 length = 0;                               // the bytes sent, as measured when opened
    };

    enum class Start { started, cancelled, noLoginEntry, addressRefused };

    // A download whose body is handed on piece by piece instead of being kept.
    enum class Take { more, pause, stop };
    struct StreamHandlers {
        // The status and the announced length, before any byte of the body; false stops the download.
        std::function<bool(int status, std::optional<qint64> length)> head;
        // Each piece in order. `pause` holds further pieces until resume(); `stop` ends the download.
        std::function<Take(QByteArray piece)> piece;
        // Once, on the main thread, after the last piece: the status (none without an answer) and the
        // transport failure's code, as for send(); the body stays empty.
        std::function<void(SyncReply)> end;
    };
    class Stream {
    public:
        virtual ~Stream() = default;
        // Hands on the pieces held by a pause (and the end, when it came meanwhile). Main thread.
        virtual void resume() = 0;
    };

    explicit SyncHttp(Services services);

    // The stored login entry's token type, a blank and its access token; none without an entry.
    std::optional<std::string> authorization() const;
    // A configured service address (scheme, host and port) that the token may be sent to.
    bool mayAuthorize(const QUrl& url) const;

    // Starts the request, kept in the run's registry so that a cancel aborts it; `done` runs once, on the
    // main thread, when it ends. Nothing starts and `done` is not called after a cancel, without a stored
    // login entry, or for an address the token may not go to.
    [[nodiscard]] Start send(const Request& request, const StrokeUploadContext& context,
                             std::function<void(SyncReply)> done);
    // The same with this Authorization in place of the login entry's (the token refresh's client
    // credentials); the address rule is the same.
    [[nodiscard]] Start send(const Request& request, const std::string& authorization, const StrokeUploadContext& context,
                             std::function<void(SyncReply)> done);

    // Reports why a request did not start: a missing login entry, or an address the token may not go to
    // (nothing for a cancel). True when it started: then its completion will come.
    static bool started(Start start, const StrokeUploadContext& context);
    // Whether an answer's status decides what follows: false after a cancel (nothing reported) and for a
    // request that ended without an answer (nsError with its code, reported).
    static bool answered(const SyncReply& reply, const StrokeUploadContext& context);

    // A GET whose body streams to `handlers`, for an address that a reply handed out: it carries the
    // token only where mayAuthorize() allows, and goes nowhere but https (loopback http where the
    // configuration allows it). Besides a minute without traffic, the whole download times out after
    // `totalLimit` (-1001). Registered like send(): a cancel aborts it. `stream` (optional) receives
    // the handle.
    [[nodiscard]] Start download(const QUrl& url, std::chrono::milliseconds totalLimit, const StrokeUploadContext& context,
                                 StreamHandlers handlers, std::shared_ptr<Stream>* stream = nullptr);

    // A file's bytes with PUT to an address that a reply handed out, under download()'s rules for the
    // address and the token; the file goes as the connection takes it.
    [[nodiscard]] Start put(const FileUpload& upload, const StrokeUploadContext& context,
                            std::function<void(SyncReply)> done);

    // An address that a reply handed out and a transfer may go to: absolute, without user info, and
    // https (loopback http where the configuration allows it). Whether it also gets the token is
    // mayAuthorize's answer.
    bool isTransferAddress(const QUrl& url) const;

private:
    struct Watch;
    struct Exchange;
    struct Streaming;
    // The request with the token when there is one, the Content-Type when given, and no redirect followed.
    static QNetworkRequest networkRequest(const QUrl& url, const std::optional<std::string>& authorization,
                                          const QByteArray& contentType);
    QNetworkReply* start(const Request& request, const std::string& authorization);
    QNetworkReply* start(const FileUpload& upload, const std::optional<std::string>& authorization);
    void watch(QNetworkReply* reply, const Request& request, const StrokeUploadContext& context,
               std::function<void(SyncReply)> done);
    void scheduleCheck(const std::shared_ptr<Watch>& watch, std::chrono::milliseconds after);
    void checkLimits(const std::shared_ptr<Watch>& watch);
    void abortOnCancel(const std::shared_ptr<Watch>& watch, const StrokeUploadContext& context);

    Services services_;
    // Requests that end after this layer has gone find it expired and do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace quorvel::sync
