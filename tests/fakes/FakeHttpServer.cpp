#include "fakes/FakeHttpServer.h"

#include <QTcpSocket>

#include <memory>
#include <optional>

namespace quorvel::fakes {
namespace {

constexpr const char* kBufferProperty = "fakeHttpBuffer";
constexpr const char* kServedProperty = "fakeHttpServed";

// The request in `buffer` once its head and its announced body have arrived.
std::optional<FakeHttpRequest> completeRequest(const QByteArray& buffer)
{
    const qsizetype headEnd = buffer.indexOf("\r\n\r\n");
    if (headEnd < 0)
        return std::nullopt;
    const QList<QByteArray> lines = buffer.left(headEnd).split('\n');
    FakeHttpRequest request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    qsizetype length = 0;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = lines[i].left(colon).trimmed();
        const QByteArray value = lines[i].mid(colon + 1).trimmed();
        request.headers.append({name, value});
        if (name.compare("Content-Length", Qt::CaseInsensitive) == 0)
            length = value.toLongLong();
    }
    const qsizetype bodyStart = headEnd + 4;
    if (buffer.size() - bodyStart < length)
        return std::nullopt;
    request.body = buffer.mid(bodyStart, length);
    return request;
}

} // namespace

QByteArray FakeHttpRequest::path() const
{
    const qsizetype query = target.indexOf('?');
    return query < 0 ? target : target.left(query);
}

QByteArray FakeHttpRequest::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

FakeHttpResponse FakeHttpResponse::streaming(StreamedBody streamed)
{
    FakeHttpResponse response;
    response.streamed = std::move(streamed);
    return response;
}

FakeHttpResponse FakeHttpResponse::json(int status, QByteArray body)
{
    FakeHttpResponse response;
    response.status = status;
    response.body = std::move(body);
    response.headers = {{"Content-Type", "application/json"}};
    return response;
}

FakeHttpResponse FakeHttpResponse::dropped()
{
    FakeHttpResponse response;
    response.ending = Ending::drop;
    return response;
}

FakeHttpResponse FakeHttpResponse::silent()
{
    FakeHttpResponse response;
    response.ending = Ending::noReply;
    return response;
}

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
    return QUrl(address() + pathAndQuery);
}

QString FakeHttpServer::address() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(port());
}

void FakeHttpServer::respond(const QString& pathAndQuery, FakeHttpResponse response)
{
    responses_.insert(pathAndQuery, std::move(response));
}

void FakeHttpServer::route(const QByteArray& method, const QByteArray& path, FakeHttpHandler handler)
{
    routes_.insert_or_assign({method, path}, std::move(handler));
}

void FakeHttpServer::script(const QByteArray& method, const QByteArray& path, FakeHttpResponse response)
{
    scripts_[{method, path}].push_back(std::move(response));
}

QList<FakeHttpRequest> FakeHttpServer::received(const QByteArray& method, const QByteArray& path) const
{
    QList<FakeHttpRequest> matching;
    for (const FakeHttpRequest& request : received_) {
        if (request.method == method && request.path() == path)
            matching.append(request);
    }
    return matching;
}

void FakeHttpServer::serve(QTcpSocket* socket)
{
    const QByteArray buffer = socket->property(kBufferProperty).toByteArray() + socket->readAll();
    socket->setProperty(kBufferProperty, buffer);
    if (socket->property(kServedProperty).toBool())
        return;
    const std::optional<FakeHttpRequest> request = completeRequest(buffer);
    if (!request)
        return;
    socket->setProperty(kServedProperty, true);
    requests_.append(buffer.left(buffer.indexOf("\r\n")));
    received_.append(*request);
    send(socket, answer(*request));
}

FakeHttpResponse FakeHttpServer::answer(const FakeHttpRequest& request)
{
    const RouteKey key{request.method, request.path()};
    if (auto scripted = scripts_.find(key); scripted != scripts_.end() && !scripted->second.empty()) {
        FakeHttpResponse response = std::move(scripted->second.front());
        scripted->second.pop_front();
        return response;
    }
    if (const auto canned = responses_.constFind(QString::fromUtf8(request.target)); canned != responses_.constEnd())
        return *canned;
    if (const auto handler = routes_.find(key); handler != routes_.end())
        return handler->second(request);
    return FakeHttpResponse{404, "not found"};
}

void FakeHttpServer::send(QTcpSocket* socket, const FakeHttpResponse& response)
{
    switch (response.ending) {
    case FakeHttpResponse::Ending::noReply:
        return;
    case FakeHttpResponse::Ending::drop:
        socket->abort();
        return;
    case FakeHttpResponse::Ending::reply:
        break;
    }
    if (response.streamed) {
        stream(socket, *response.streamed);
        return;
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " Fake\r\n";
    for (const auto& [name, value] : response.headers)
        reply += name + ": " + value + "\r\n";
    reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n" + "Connection: close\r\n\r\n";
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
