#pragma once

#include "account/GoogleLoginDataFunction.h"
#include "platform/Clock.h"
#include "sync/core/StrokeUploadContext.h"

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvel::platform {
class ServiceConfiguration;
}

namespace quorvel::sync {

// How a synchronisation request ended. A status means an answer came, and callers decide by it
// first. errorCode is 0 when nothing failed; otherwise the transport failure in the codes the error
// texts know (-1001 timed out, -1004 cannot connect, -1009 offline, -999 cancelled by the run, -1 any
// other), also after a status when the body was cut short or grew past kMaxReplyBytes.
struct SyncReply {
    std::optional<int> status;
    std::int64_t errorCode = 0;
    QByteArray body;
};

// The one way the synchronisation talks to the maker's services, on the program's one access
// manager. Each request reads the Authorization from the stored login entry as it is built, goes only
// to a configured service address over https (http only to loopback, and only while tests allow it),
// follows no redirect and times out after a minute without traffic. No token, header or body is traced.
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
    };

    enum class Start { started, cancelled, noLoginEntry, addressRefused };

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

private:
    struct Exchange;
    QNetworkReply* start(const Request& request, const std::string& authorization);
    void watch(QNetworkReply* reply, const StrokeUploadContext& context, std::function<void(SyncReply)> done);
    void scheduleIdleCheck(const std::shared_ptr<Exchange>& exchange, std::chrono::milliseconds after);
    void checkIdle(const std::shared_ptr<Exchange>& exchange);

    Services services_;
    // Requests that end after this layer has gone find it expired and do nothing.
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace quorvel::sync
