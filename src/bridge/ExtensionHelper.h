#pragma once

#include "bridge/WebSocketCommandRecords.h"
#include "platform/SerialQueue.h"
#include "shell/LeftPanelPorts.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QWebSocketProtocol>

#include <cstdint>
#include <map>

class QWebSocket;
class QWebSocketServer;
class QWebSocketCorsAuthenticator;

namespace quorvel::shell {
class Alerts;
}
namespace quorvel::platform {
class NotificationCenter;
}

namespace quorvel::bridge {

struct ClientMessageOutcome;

// The WebSocket server the browser extension on this machine talks to. It listens on loopback
// only and lets in what a browser extension or a local program opens, never a web page. Messages
// are worked out on one serial queue in arrival order; the clipboard write, the reply to the
// sender and the alert (the shell's modal alert) come back to the main thread in that same order.
//
// No client can make the program queue more than two messages of the largest size: a connection
// over the limit of sessions, and a session that sends while the messages in flight (handled or
// waiting) hold the most bytes allowed or while too many of its own are in flight, is closed with
// 1013 "try again later". A message over the size limit closes its session with 1009 "message too
// big". A burst of small commands is still answered in full.
class ExtensionHelper : public QObject, public shell::BridgeServer {
    Q_OBJECT
public:
    using SessionId = std::uint64_t;

    // A client's refused command is told through `alerts`.
    ExtensionHelper(platform::NotificationCenter& notifications, shell::Alerts& alerts, QObject* parent = nullptr);
    ~ExtensionHelper() override;

    // Returns at once; on the main thread listens on 127.0.0.1, then ::1 on the same port
    // (port 0: a free one). Nothing changes while listening; a failed listen is traced and the
    // next call tries again.
    void startWebSocketServer(quint16 port) override;

    // Handles one text message of a session (its UTF-8 bytes), in arrival order; it counts as in
    // flight until its outcome is delivered on the main thread.
    void parseJsonStringDataFromClient(SessionId sender, QByteArray utf8);

    // Writes one reply to the session; a session that is gone gets nothing.
    void respondToWebSocketClient(SessionId receiver, const WebSocketResponseCMDModel& reply);

    bool isListening() const;
    quint16 serverPort() const;
    QList<QHostAddress> listeningAddresses() const;

    // Largest message and frame a session may send; a larger one closes that session alone.
    static constexpr quint64 maxMessageBytes = 32 * 1024 * 1024;
    // Sessions at once; the next connection is closed as soon as it is made.
    static constexpr std::size_t maxSessions = 8;
    // Bytes of all messages handled or waiting, whichever sessions sent them: one message of the
    // largest size handled and one more waiting.
    static constexpr qsizetype maxBytesInFlight = 2 * qsizetype(maxMessageBytes);
    // A session's messages handled or waiting, however small.
    static constexpr int maxMessagesInFlightPerSession = 16;
    // Sent with the closing of a session refused for the limits above.
    static constexpr auto closeCodeTryAgainLater = QWebSocketProtocol::CloseCode(1013);

private:
    void listen(quint16 port);
    QWebSocketServer* makeServer();
    void authenticateOrigin(QWebSocketCorsAuthenticator* authenticator);
    void acceptPendingConnections(QWebSocketServer* server);
    void messageArrived(SessionId id, const QString& text);
    void messageDone(SessionId sender, qsizetype bytes);
    void sessionLeft(SessionId id);
    void deliver(SessionId sender, ClientMessageOutcome outcome);
    void raiseAlert(const QString& text);

    platform::NotificationCenter& notifications_;
    shell::Alerts& alerts_;
    bool alertOpen_ = false;
    QWebSocketServer* ipv4Server_ = nullptr;
    QWebSocketServer* ipv6Server_ = nullptr;
    struct Session {
        QWebSocket* socket = nullptr;
        int messagesInFlight = 0;
        bool refused = false; // closed for the limits; what it still sends is dropped
    };
    std::map<SessionId, Session> sessions_;
    qsizetype bytesInFlight_ = 0;
    SessionId nextSessionId_ = 1;
    platform::SerialQueue queue_{"bridge_queue"};
};

} // namespace quorvel::bridge
