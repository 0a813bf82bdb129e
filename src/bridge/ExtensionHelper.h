#pragma once

#include "bridge/WebSocketCommandRecords.h"
#include "platform/SerialQueue.h"
#include "shell/LeftPanelPorts.h"

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>

#include <cstdint>
#include <map>

class QWebSocket;
class QWebSocketServer;
class QWebSocketCorsAuthenticator;

namespace quorvel::platform {
class NotificationCenter;
}

namespace quorvel::bridge {

struct ClientMessageOutcome;

// The WebSocket server the browser extension on this machine talks to. It listens on loopback
// only and lets in what a browser extension or a local program opens, never a web page. Messages
// are worked out on one serial queue in arrival order; the clipboard write, the reply to the
// sender and the alert (the shell's modal alert) come back to the main thread in that same order.
class ExtensionHelper : public QObject, public shell::BridgeServer {
    Q_OBJECT
public:
    using SessionId = std::uint64_t;

    explicit ExtensionHelper(platform::NotificationCenter& notifications, QObject* parent = nullptr);
    ~ExtensionHelper() override;

    // Returns at once; on the main thread listens on 127.0.0.1, then ::1 on the same port
    // (port 0: a free one). Nothing changes while listening; a failed listen is traced and the
    // next call tries again.
    void startWebSocketServer(quint16 port) override;

    // Handles one text message of a session, in arrival order.
    void parseJsonStringDataFromClient(SessionId sender, const QString& text);

    // Writes one reply to the session; a session that is gone gets nothing.
    void respondToWebSocketClient(SessionId receiver, const WebSocketResponseCMDModel& reply);

    bool isListening() const;
    quint16 serverPort() const;
    QList<QHostAddress> listeningAddresses() const;

    // Largest message and frame a session may send; a larger one closes that session alone.
    static constexpr quint64 maxMessageBytes = 32 * 1024 * 1024;

private:
    void listen(quint16 port);
    QWebSocketServer* makeServer();
    void authenticateOrigin(QWebSocketCorsAuthenticator* authenticator);
    void acceptPendingConnections(QWebSocketServer* server);
    void sessionLeft(SessionId id);
    void deliver(SessionId sender, ClientMessageOutcome outcome);
    void raiseAlert(const QString& text);

    platform::NotificationCenter& notifications_;
    bool alertOpen_ = false;
    QWebSocketServer* ipv4Server_ = nullptr;
    QWebSocketServer* ipv6Server_ = nullptr;
    std::map<SessionId, QWebSocket*> sessions_;
    SessionId nextSessionId_ = 1;
    platform::SerialQueue queue_{"bridge_queue"};
};

} // namespace quorvel::bridge
