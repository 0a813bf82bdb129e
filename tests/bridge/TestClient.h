/*
 * A WebSocket client on loopback that poses as a browser extension. The constructor sets the
 * origin it sends and wires the connected and textMessageReceived signals into everConnected and
 * received. open, waitForReplies and waitUntilClosed run the event loop until their state holds or
 * processEventsUntil gives up, and report the result.
 */
#pragma once

#include "BridgeTestSupport.h"

#include <QStringList>
#include <QWebSocket>

#include <memory>

namespace quorvel::bridge::fixture {

// A browser extension's end of the bridge: a real QWebSocket on loopback that keeps what it hears.
class TestClient {
public:
    static constexpr const char* extensionOrigin = "chrome-extension://abcdefghijklmnopabcdefghijklmnop";

    // The QWebSocket argument is the origin sent in the handshake; passing another origin lets a
    // test try a refused caller.
    explicit TestClient(const QString& origin = QString::fromLatin1(extensionOrigin))
        : socket_(std::make_unique<QWebSocket>(origin))
    {
        QObject::connect(socket_.get(), &QWebSocket::connected, [this] { everConnected = true; });
        QObject::connect(socket_.get(), &QWebSocket::textMessageReceived,
                         [this](const QString& message) { received.append(message); });
    }

    // Opens the connection; true once the handshake succeeded.
    bool open(quint16 port, const QString& path = QStringLiteral("/"), const QString& host = QStringLiteral("127.0.0.1"))
    {
        socket_->open(QUrl(QStringLiteral("ws://%1:%2%3").arg(host).arg(port).arg(path)));
        ::quorvel::test::processEventsUntil([this] { return everConnected || socket_->state() == QAbstractSocket::UnconnectedState; });
        return everConnected;
    }

    void send(const QString& text) { socket_->sendTextMessage(text); }
    void send(const nlohmann::json& message) { send(QString::fromStdString(message.dump())); }

    // `count` is the total heard since construction, not the number of new replies.
    bool waitForReplies(qsizetype count)
    {
        return ::quorvel::test::processEventsUntil([&] { return received.size() >= count; });
    }

    bool waitUntilClosed()
    {
        return ::quorvel::test::processEventsUntil(
            [this] { return socket_->state() == QAbstractSocket::UnconnectedState; });
    }

    void close() { socket_->close(); waitUntilClosed(); }

    QWebSocket& socket() { return *socket_; }

    QStringList received;
    bool everConnected = false;

private:
    std::unique_ptr<QWebSocket> socket_;
};

} // namespace quorvel::bridge::fixture
