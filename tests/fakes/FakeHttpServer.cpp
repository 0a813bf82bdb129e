/*
 * Accepts loopback connections and gathers each one's request in an Incoming until the announced
 * body is in. The request is then answered once, and the connection closes. serve collects and
 * parses the request. complete logs it and either sends the answer or parks it in held_ until
 * release. answer picks a reply by precedence, and send or stream writes it. Per-connection state
 * in incoming_ goes when its socket disconnects; completed requests stay in received_ and their
 * request lines in requests_.
 */
#include "fakes/FakeHttpServer.h"

#include <QCryptographicHash>
#include <QTcpSocket>

#include <memory>
#include <optional>

namespace quorvel::fakes {

// What has arrived of one connection's request: the head until it is whole, then the body, kept or
// hashed piece by piece.
struct FakeHttpServer::Incoming {
    // Bytes up to the blank line; once parsed, the head without it, from which the request line is
    // later taken.
    QByteArray head;
    std::optional<FakeHttpRequest> request;
    qint64 bodyLeft = 0;
    bool keepBody = true;
    QCryptographicHash hash{QCryptographicHash::Sha256};
    // Set once the request is complete. Later bytes on the connection are read and ignored, so
    // each connection carries one request.
    bool served = false;
};

namespace {

// The head of a request: its line, its headers and the body length it announces.
FakeHttpRequest parseHead(const QByteArray& head, qint64& length)
{
    // Split on LF alone, then trimmed, which drops each CR. Lines without a colon are skipped. A
    // later Content-Length overrides an earlier one, and a non-numeric value counts as 0.
    const QList<QByteArray> lines = head.split('\n');
    FakeHttpRequest request;
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    request.target = requestLine.value(1);
    length = 0;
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
    return request;
}

} // namespace

QByteArray FakeHttpRequest::path() const
{
    const qsizetype query = target.indexOf('?');
    // "/a?b=c" gives "/a"; a target without "?" is its own path.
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

FakeHttpResponse FakeHttpResponse::stalled(QByteArray body, qsizetype sent)
{
    FakeHttpResponse response(200, std::move(body), sent);
    response.ending = Ending::stall;
    return response;
}

FakeHttpServer::FakeHttpServer()
{
    // Port 0 lets the system pick a free port, which port() reads back.
    server_.listen(QHostAddress::LocalHost, 0);
    connect(&server_, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            ++openConnections_;
            // Reads no further ahead than this: a large upload waits in the sender's socket, not here.
            socket->setReadBufferSize(256 * 1024);
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { serve(socket); });
            connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
                --openConnections_;
                // Drops any partial request too: one cut off before its body is whole is never
                // answered or recorded.
                incoming_.erase(socket);
                socket->deleteLater();
            });
        }
    });
}

FakeHttpServer::~FakeHttpServer()
{
    // Connections still open go with the server; none of them may call back into a half-destroyed fake.
    for (QTcpSocket* socket : server_.findChildren<QTcpSocket*>())
        socket->disconnect();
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
    // Replaces an earlier handler for the same method and path.
    routes_.insert_or_assign({method, path}, std::move(handler));
}

void FakeHttpServer::routePrefix(const QByteArray& method, const QByteArray& prefix, FakeHttpHandler handler)
{
    prefixRoutes_.emplace_back(RouteKey{method, prefix}, std::move(handler));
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

void FakeHttpServer::hold(const QByteArray& method, const QByteArray& path)
{
    holding_.insert({method, path});
}

void FakeHttpServer::stopHolding(const QByteArray& method, const QByteArray& path)
{
    holding_.erase({method, path});
}

void FakeHttpServer::release(int count)
{
    // A negative count never reaches zero by decrementing, so it releases all; a count of 2 sends
    // the two oldest.
    while (!held_.empty() && count-- != 0) {
        auto [socket, response] = std::move(held_.front());
        held_.pop_front();
        // Null when the connection closed while held; that answer is discarded but still uses up
        // one of the count.
        if (socket)
            send(socket, response);
    }
}

void FakeHttpServer::serve(QTcpSocket* socket)
{
    auto& slot = incoming_[socket];
    if (!slot)
        slot = std::make_unique<Incoming>();
    Incoming& in = *slot;
    // Read before the served check, so ignored bytes still leave the socket's buffer.
    QByteArray data = socket->readAll();
    if (in.served)
        return;
    if (!in.request) {
        in.head += data;
        const qsizetype headEnd = in.head.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return;
        // Whatever followed the blank line in the same read is the start of the body.
        data = in.head.mid(headEnd + 4);
        in.head.truncate(headEnd);
        in.request = parseHead(in.head, in.bodyLeft);
        in.keepBody = keepBodies_;
        for (const auto& [method, prefix] : hashedBodies_) {
            if (in.request->method == method && in.request->path().startsWith(prefix))
                in.keepBody = false;
        }
        if (in.keepBody)
            in.request->body.reserve(in.bodyLeft);
    }
    // Capped at the announced length. With Content-Length 25 and 10 body bytes in the first read,
    // bodyLeft drops to 15 and the request waits. Bytes past 25 are dropped, and with no length
    // the request completes at once.
    const QByteArray piece = data.left(in.bodyLeft);
    if (in.keepBody)
        in.request->body += piece;
    else
        in.hash.addData(piece);
    in.request->bodySize += piece.size();
    in.bodyLeft -= piece.size();
    if (in.bodyLeft > 0)
        return;
    in.served = true;
    FakeHttpRequest request = std::move(*in.request);
    request.bodySha256 = in.keepBody ? QCryptographicHash::hash(request.body, QCryptographicHash::Sha256) : in.hash.result();
    // The head was cut at the blank line, so its first line is the request line; a one-line head
    // is taken whole.
    requests_.append(in.head.left(in.head.indexOf("\r\n")));
    complete(socket, std::move(request));
}

void FakeHttpServer::complete(QTcpSocket* socket, FakeHttpRequest request)
{
    // Logged before answering, so a handler already finds this request in received().
    received_.append(request);
    // Worked out now even when held, so a held answer reflects the state at arrival, not at
    // release.
    FakeHttpResponse response = answer(request);
    if (holding_.contains({request.method, request.path()})) {
        held_.emplace_back(socket, std::move(response));
        return;
    }
    send(socket, response);
}

FakeHttpResponse FakeHttpServer::answer(const FakeHttpRequest& request)
{
    const RouteKey key{request.method, request.path()};
    // An empty queue falls through to the later rules.
    if (auto scripted = scripts_.find(key); scripted != scripts_.end() && !scripted->second.empty()) {
        FakeHttpResponse response = std::move(scripted->second.front());
        scripted->second.pop_front();
        return response;
    }
    // Canned answers match the whole target and any method: "/a?x=1" does not match a canned "/a".
    if (const auto canned = responses_.constFind(QString::fromUtf8(request.target)); canned != responses_.constEnd())
        return *canned;
    if (const auto handler = routes_.find(key); handler != routes_.end())
        return handler->second(request);
    for (const auto& [prefixKey, handler] : prefixRoutes_) {
        if (prefixKey.first == request.method && request.path().startsWith(prefixKey.second))
            return handler(request);
    }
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
    case FakeHttpResponse::Ending::stall:
        break;
    }
    // A streamed body ignores status, headers and cutAfter; stream always writes 200.
    if (response.streamed) {
        stream(socket, *response.streamed);
        return;
    }
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(response.status) + " Fake\r\n";
    for (const auto& [name, value] : response.headers)
        reply += name + ": " + value + "\r\n";
    // Content-Length always gives the full size. With body "hello" and cutAfter 2, the client gets
    // "he" after a length of 5.
    reply += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n" + "Connection: close\r\n\r\n";
    reply += response.cutAfter >= 0 ? response.body.left(response.cutAfter) : response.body;
    socket->write(reply);
    // stall leaves the connection open after the partial body; reply closes it once the bytes are
    // written.
    if (response.ending != FakeHttpResponse::Ending::stall)
        socket->disconnectFromHost();
}

void FakeHttpServer::stream(QTcpSocket* socket, const StreamedBody& body)
{
    QByteArray head = "HTTP/1.1 200 Fake\r\nConnection: close\r\n";
    // A 1000-byte piece repeated 5 times announces 5000. An endless body, or one with
    // announceLength false, announces none and ends at the close.
    if (body.repeats >= 0 && body.announceLength)
        head += "Content-Length: " + QByteArray::number(body.piece.size() * body.repeats) + "\r\n";
    socket->write(head + "\r\n");
    // Shared, so every call of the copied lambda counts down the same remaining repeats.
    auto left = std::make_shared<qint64>(body.repeats);
    // Refilled as the client reads: a slow client holds the server back instead of its memory.
    const auto refill = [this, socket, body, left] {
        // Keeps fewer than four pieces queued. A count of -1 is never decremented, so such a body
        // runs until the connection closes.
        while (socket->state() == QAbstractSocket::ConnectedState && *left != 0
               && socket->bytesToWrite() < 4 * body.piece.size()) {
            socket->write(body.piece);
            // Counts bytes handed to the socket, not bytes the client has read.
            streamedBytes_ += body.piece.size();
            if (*left > 0)
                --*left;
        }
        // Closes only after the last repeat, once all queued bytes have gone out.
        if (*left == 0 && socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, refill);
    // The first call starts writing; later calls come from bytesWritten.
    refill();
}

} // namespace quorvel::fakes
