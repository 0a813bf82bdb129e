#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <optional>
#include <utility>
#include <vector>

namespace quorvel::fakes {

// A body written piece by piece as the client takes it, never more than a few pieces ahead.
struct StreamedBody {
    QByteArray piece;      // written over and over
    qint64 repeats = -1;   // how many times; -1 without end
    bool announceLength = true;  // a Content-Length header for a finite body
};

using FakeHttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One request as it reached the server, body bytes exactly as sent (unless the server only counts and
// hashes bodies: then body stays empty).
struct FakeHttpRequest {
    QByteArray method;
    QByteArray target;  // path and query, as sent
    FakeHttpHeaders headers;
    QByteArray body;
    qint64 bodySize = 0;
    QByteArray bodySha256;  // raw digest

    QByteArray path() const;  // the target without its query
    // The first header of that name (names compare without case); empty when there is none.
    QByteArray header(const QByteArray& name) const;
};

struct FakeHttpResponse {
    // How the server ends the exchange.
    enum class Ending {
        reply,    // answers, then closes the connection
        drop,     // closes the connection without a byte of answer
        noReply,  // keeps the connection open and never answers
        stall,    // answers the head and the first cutAfter body bytes, then keeps the connection open
    };

    FakeHttpResponse(int status = 200, QByteArray body = {}, qsizetype cutAfter = -1)
        : status(status), body(std::move(body)), cutAfter(cutAfter)
    {
    }

    int status = 200;
    QByteArray body;
    // Closes the connection after this many body bytes, with the full length announced.
    qsizetype cutAfter = -1;
    FakeHttpHeaders headers;
    Ending ending = Ending::reply;
    // Takes the place of `body` when set.
    std::optional<StreamedBody> streamed;

    static FakeHttpResponse streaming(StreamedBody streamed);
    static FakeHttpResponse json(int status, QByteArray body);
    static FakeHttpResponse dropped();
    static FakeHttpResponse silent();
    // 200 with the whole length announced, then only the first `sent` bytes of the body and silence.
    static FakeHttpResponse stalled(QByteArray body, qsizetype sent);
};

using FakeHttpHandler = std::function<FakeHttpResponse(const FakeHttpRequest&)>;

// A web server on 127.0.0.1. A request takes, in this order: the next scripted answer of its method and
// path, the canned answer of its exact path and query, the handler of its method and path, or 404.
// It runs on the thread that made it, inside that thread's event loop.
class FakeHttpServer : public QObject {
public:
    FakeHttpServer();
    ~FakeHttpServer() override;

    quint16 port() const { return server_.serverPort(); }
    QUrl url(const QString& pathAndQuery) const;
    QString address() const;  // "http://127.0.0.1:<port>"

    // Any method, this exact path and query.
    void respond(const QString& pathAndQuery, FakeHttpResponse response);
    // This method and path, whatever the query; the handler sees the whole request.
    void route(const QByteArray& method, const QByteArray& path, FakeHttpHandler handler);
    // This method and every path that starts with the prefix and has no route of its own; the first
    // matching prefix added wins.
    void routePrefix(const QByteArray& method, const QByteArray& prefix, FakeHttpHandler handler);
    // Answers the next request of this method and path, once; several queue up in order.
    void script(const QByteArray& method, const QByteArray& path, FakeHttpResponse response);

    // From now on the answers to this method and path wait until released, in order.
    void hold(const QByteArray& method, const QByteArray& path);
    void stopHolding(const QByteArray& method, const QByteArray& path);
    int heldCount() const { return static_cast<int>(held_.size()); }
    // Sends the first `count` held answers (all when negative), in the order their requests came.
    void release(int count = -1);

    // Whether bodies are kept whole (the default) or only counted and hashed as they arrive, which
    // keeps the fake's memory flat under large uploads.
    void keepBodies(bool keep) { keepBodies_ = keep; }
    // Bodies of this method under this path prefix are only counted and hashed, whatever keepBodies says.
    void hashBodies(const QByteArray& method, const QByteArray& pathPrefix)
    {
        hashedBodies_.emplace_back(method, pathPrefix);
    }

    // Every request line received so far, such as "GET /a?b=c HTTP/1.1".
    const QList<QByteArray>& requests() const { return requests_; }
    const QList<FakeHttpRequest>& received() const { return received_; }
    // The requests of one method and path so far.
    QList<FakeHttpRequest> received(const QByteArray& method, const QByteArray& path) const;
    // Bytes of streamed bodies handed to the connections so far.
    qint64 streamedBytes() const { return streamedBytes_; }
    // Connections that are still open.
    int openConnections() const { return openConnections_; }

private:
    using RouteKey = std::pair<QByteArray, QByteArray>;
    struct Incoming;

    void serve(QTcpSocket* socket);
    void complete(QTcpSocket* socket, FakeHttpRequest request);
    FakeHttpResponse answer(const FakeHttpRequest& request);
    void send(QTcpSocket* socket, const FakeHttpResponse& response);
    void stream(QTcpSocket* socket, const StreamedBody& body);

    QTcpServer server_;
    QHash<QString, FakeHttpResponse> responses_;
    std::map<RouteKey, FakeHttpHandler> routes_;
    std::vector<std::pair<RouteKey, FakeHttpHandler>> prefixRoutes_;
    std::vector<RouteKey> hashedBodies_;
    std::map<RouteKey, std::deque<FakeHttpResponse>> scripts_;
    std::map<QTcpSocket*, std::unique_ptr<Incoming>> incoming_;
    std::set<RouteKey> holding_;
    std::deque<std::pair<QPointer<QTcpSocket>, FakeHttpResponse>> held_;
    bool keepBodies_ = true;
    QList<QByteArray> requests_;
    QList<FakeHttpRequest> received_;
    qint64 streamedBytes_ = 0;
    int openConnections_ = 0;
};

} // namespace quorvel::fakes
