#include "fakes/FakeHttpServer.h"

#include <QTcpSocket>

namespace quorvel::fakes {

FakeHttpServer::FakeHttpServer()
{
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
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
    if (!head.contains("\r\n\r\n"))
        return;
    const QByteArray requestLine = head.left(head.indexOf("\r\n"));
    requests_.append(requestLine);
    const QList<QByteArray> parts = requestLine.split(' ');
    const QString target = parts.size() >= 2 ? QString::fromUtf8(parts[1]) : QString();

    const FakeHttpResponse response = responses_.value(target, FakeHttpResponse{404, "not found"});
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " Fake\r\n" +
                       "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n" +
                       "Connection: close\r\n\r\n";
    reply += response.cutAfter >= 0 ? response.body.left(response.cutAfter) : response.body;
    socket->write(reply);
    socket->disconnectFromHost();
}

} // namespace quorvel::fakes
