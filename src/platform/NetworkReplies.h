#pragma once

#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class QByteArray;

class QNetworkReply;
class QUrl;

namespace quorvel::platform {

// True for http and https links, the only ones the note server's data may make us fetch.
bool isWebUrl(const QUrl& url);

// The HTTP status of a reply, or nothing when no HTTP answer arrived.
std::optional<int> httpStatus(const QNetworkReply& reply);

// A failure of the transfer itself (no connection, time-out, cut-off body), as opposed to a
// complete answer with an error status.
bool isTransportError(const QNetworkReply& reply);

// Takes a reply's body piece by piece as it arrives and stops the transfer once the body is
// announced or grows past a limit: no answer can fill the memory or the disk. Made right after the
// request is sent, on the reply's thread; lives as long as the reply.
class BoundedReplyBody {
public:
    // Keeps one piece; false when it could not, which stops the transfer too.
    using Sink = std::function<bool(const QByteArray& piece)>;

    static std::shared_ptr<BoundedReplyBody> follow(QNetworkReply& reply, qint64 limit, Sink sink);
    // Takes what is left; call it once the reply has finished.
    void drain();

    bool tooLarge() const { return tooLarge_; }
    bool sinkFailed() const { return sinkFailed_; }
    qint64 limit() const { return limit_; }

    BoundedReplyBody(QNetworkReply& reply, qint64 limit, Sink sink);

private:
    void stop(bool& reason);

    QNetworkReply& reply_;
    const qint64 limit_;
    const Sink sink_;
    qint64 received_ = 0;
    bool tooLarge_ = false;
    bool sinkFailed_ = false;
};

} // namespace quorvel::platform
