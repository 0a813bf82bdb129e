#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <optional>

namespace quorvel::fakes {

// A body written piece by piece as the client takes it, never more than a few pieces ahead.
struct StreamedBody {
    QByteArray piece;      // written over and over
    qint64 repeats = -1;   // how many times; -1 without end
    bool announceLength = true;  // a Content-Length header for a finite body
};

struct FakeHttpResponse {
    FakeHttpResponse(int status = 200, QByteArray body = {}, qsizetype cutAfter = -1)
        : status(status), body(std::move(body)), cutAfter(cutAfter)
    {
    }
    static FakeHttpResponse streaming(StreamedBody streamed)
    {
        FakeHttpResponse response;
        response.streamed = std::move(streamed);
        return response;
    }

    int status = 200;
    QByteArray body;
    // Closes the connection after this many body bytes, with the full length announced.
    qsizetype cutAfter = -1;
    // Takes the place of `body` when set.
    std::optional<StreamedBody> streamed;
};

// A web server on 127.0.0.1 that answers each path (with its query) with a canned response
// and 404 otherwise. It runs on the thread that made it, inside that thread's event loop.
class FakeHttpServer : public QObject {
public:
    FakeHttpServer();

    quint16 port() const { return server_.serverPort(); }
    QUrl url(const QString& pathAndQuery) const;

    void respond(const QString& pathAndQuery, FakeHttpResponse response);
    // Every request line received so far, such as "GET /a?b=c HTTP/1.1".
    const QList<QByteArray>& requests() const { return requests_; }
    // Bytes of streamed bodies handed to the connections so far.
    qint64 streamedBytes() const { return streamedBytes_; }
    // Connections that are still open.
    int openConnections() const { return openConnections_; }

private:
    void serve(QTcpSocket* socket);
    void stream(QTcpSocket* socket, const StreamedBody& body);

    QTcpServer server_;
    QHash<QString, FakeHttpResponse> responses_;
    QList<QByteArray> requests_;
    qint64 streamedBytes_ = 0;
    int openConnections_ = 0;
};

} // namespace quorvel::fakes
