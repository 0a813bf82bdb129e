#include "fakes/FakeHttpServer.h"

#include <QTcpSocket>

#include <memory>

namespace quorvel::fakes {

FakeHttpServer::FakeHttpServer()
{
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++openConnections_;
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                --openConnections_;
                socket->deleteLater();
            });
        }
    });
}

QUrl FakeHttpServer::url(const QString& pathAndQuery) const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(pathAndQuery));
}

void FakeHttpServer::respond(const QString& pathAndQuery, FakeHttpResponse response)
{
    responses_.insert(pathAndQuery, std::move(response));
}

void FakeHttpServer::serve(QTcpSocket* socket)
{
    // The request is complete once its head is; the fake takes no request bodies.
    QByteArray head = socket->property("head").toByteArray() + socket->readAll();
    socket->setProperty("head", head);
    if (!head.contains("\r\n\r\n") || socket->property("served").toBool())
        return;
    socket->setProperty("served", true);
    const QByteArray requestLine = head.left(head.indexOf("\r\n"));
    requests_.append(requestLine);
    const QList<QByteArray> parts = requestLine.split(' ');
    const QString target = parts.size() >= 2 ? QString::fromUtf8(parts[1]) : QString();

    const FakeHttpResponse response = responses_.value(target, FakeHttpResponse{404, "not found"});
    if (response.streamed) {
        stream(socket, *response.streamed);
        return;
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " Fake\r\n" +
                       "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n" +
                       "Connection: close\r\n\r\n";
    reply += response.cutAfter >= 0 ? response.body.left(response.cutAfter) : response.body;
    socket->write(reply);
    socket->disconnectFromHost();
}

void FakeHttpServer::stream(QTcpSocket* socket, const StreamedBody& body)
{
    QByteArray head = "HTTP/1.1 200 Fake\r\nConnection: close\r\n";
    if (body.repeats >= 0 && body.announceLength)
        head += "Content-Length: " + QByteArray::number(body.piece.size() * body.repeats) + "\r\n";
    socket->write(head + "\r\n");
    auto left = std::make_shared<qint64>(body.repeats);
    // Refilled as the client reads: a slow client holds the server back instead of its memory.
    const auto refill = [this, socket, body, left] {
        while (socket->state() == QAbstractSocket::ConnectedState && *left != 0
               && socket->bytesToWrite() < 4 * body.piece.size()) {
            socket->write(body.piece);
            streamedBytes_ += body.piece.size();
            if (*left > 0)
                --*left;
        }
        if (*left == 0 && socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, refill);
    refill();
}

} // namespace quorvel::fakes
