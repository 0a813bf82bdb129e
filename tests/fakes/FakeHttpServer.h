#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

namespace quorvel::fakes {

struct FakeHttpResponse {
    int status = 200;
    QByteArray body;
    // Closes the connection after this many body bytes, with the full length announced.
    qsizetype cutAfter = -1;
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

private:
    void serve(QTcpSocket* socket);

    QTcpServer server_;
    QHash<QString, FakeHttpResponse> responses_;
    QList<QByteArray> requests_;
};

} // namespace quorvel::fakes
