#include "bridge/ExtensionHelper.h"

#include "bridge/BridgeAccess.h"
#include "bridge/ClientMessage.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Trace.h"
#include "shell/Alerts.h"
#include "shell/NamesAndKeys.h"

#include <QPointer>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

namespace quorvel::bridge {
ExtensionHelper::ExtensionHelper(platform::NotificationCenter& notifications, QObject* parent)
    : QObject(parent)
    , notifications_(notifications)
{
}

ExtensionHelper::~ExtensionHelper()
{
    // Work still queued finishes; its results find this helper gone and are dropped.
    queue_.shutdown();
    for (auto& [id, socket] : sessions_)
        socket->disconnect(this);
}

void ExtensionHelper::startWebSocketServer(quint16 port)
{
    platform::postToMain([self = QPointer(this), port] {
        if (self)
            self->listen(port);
    });
}

void ExtensionHelper::listen(quint16 port)
{
    if (isListening())
        return;
    delete std::exchange(ipv4Server_, nullptr);
    delete std::exchange(ipv6Server_, nullptr);

    ipv4Server_ = makeServer();
    if (!ipv4Server_->listen(QHostAddress::LocalHost, port)) {
        platform::trace("bridge: cannot listen on 127.0.0.1 port", port, ":", ipv4Server_->errorString().toStdString());
        delete std::exchange(ipv4Server_, nullptr);
        return;
    }
    ipv6Server_ = makeServer();
    if (!ipv6Server_->listen(QHostAddress::LocalHostIPv6, ipv4Server_->serverPort())) {
        platform::trace("bridge: cannot listen on ::1 port", ipv4Server_->serverPort(), ":",
                        ipv6Server_->errorString().toStdString(), "; 127.0.0.1 serves alone");
        delete std::exchange(ipv6Server_, nullptr);
    }
    platform::trace("bridge: listening on port", ipv4Server_->serverPort());
}

QWebSocketServer* ExtensionHelper::makeServer()
{
    auto* server = new QWebSocketServer(QStringLiteral("Quorvel"), QWebSocketServer::NonSecureMode, this);
    // Emitted during the handshake, before the connection exists.
    connect(server, &QWebSocketServer::originAuthenticationRequired, this, &ExtensionHelper::authenticateOrigin);
    connect(server, &QWebSocketServer::newConnection, this, [this, server] { acceptPendingConnections(server); });
    connect(server, &QWebSocketServer::acceptError, this, [](QAbstractSocket::SocketError error) {
        platform::trace("bridge: accept failed, socket error", int(error));
    });
    return server;
}

void ExtensionHelper::authenticateOrigin(QWebSocketCorsAuthenticator* authenticator)
{
    const bool allowed = isAllowedOrigin(authenticator->origin());
    authenticator->setAllowed(allowed);
    if (!allowed)
        platform::trace("bridge: handshake refused for its origin");
}

void ExtensionHelper::acceptPendingConnections(QWebSocketServer* server)
{
    while (QWebSocket* socket = server->nextPendingConnection()) {
        socket->setParent(this);
        if (!isBridgePath(socket->requestUrl().path())) {
            platform::trace("bridge: connection to another path closed");
            connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            continue;
        }
        socket->setMaxAllowedIncomingMessageSize(maxMessageBytes);
        socket->setMaxAllowedIncomingFrameSize(maxMessageBytes);

        const SessionId id = nextSessionId_++;
        sessions_.emplace(id, socket);
        connect(socket, &QWebSocket::textMessageReceived, this,
                [this, id](const QString& text) { parseJsonStringDataFromClient(id, text); });
        connect(socket, &QWebSocket::disconnected, this, [this, id] { sessionLeft(id); });
        platform::trace("bridge: client", id, "connected,", sessions_.size(), "connected");
        notifications_.post(shell::notification::OmbrithClientConnected);
    }
}

void ExtensionHelper::sessionLeft(SessionId id)
{
    const auto found = sessions_.find(id);
    if (found == sessions_.end())
        return;
    found->second->deleteLater();
    sessions_.erase(found);
    platform::trace("bridge: client", id, "left,", sessions_.size(), "connected");
    if (sessions_.empty())
        notifications_.post(shell::notification::OmbrithClientDisonnected);
}

void ExtensionHelper::parseJsonStringDataFromClient(SessionId sender, const QString& text)
{
    queue_.post([self = QPointer(this), sender, text = QString(text)]() mutable {
        const QByteArray utf8 = std::exchange(text, {}).toUtf8();
        ClientMessageOutcome outcome = handleClientMessage(utf8);
        if (outcome.ignored())
            return;
        platform::postToMain([self, sender, outcome = std::move(outcome)]() mutable {
            if (self)
                self->deliver(sender, std::move(outcome));
        });
    });
}

void ExtensionHelper::deliver(SessionId sender, ClientMessageOutcome outcome)
{
    if (outcome.pasteboard)
        PasteboardManager::writePasteboard(*outcome.pasteboard);
    if (outcome.reply)
        respondToWebSocketClient(sender, *outcome.reply);
    if (outcome.alertText)
        raiseAlert(*outcome.alertText);
}

void ExtensionHelper::respondToWebSocketClient(SessionId receiver, const WebSocketResponseCMDModel& reply)
{
    const auto found = sessions_.find(receiver);
    if (found == sessions_.end()) {
        platform::trace("bridge: client", receiver, "is gone, reply dropped");
        return;
    }
    found->second->sendTextMessage(QString::fromStdString(jsonString(reply)));
    platform::trace("bridge: replied to client", receiver, "with result", reply.result);
}

void ExtensionHelper::raiseAlert(const QString& text)
{
    // One alert at a time. The modal alert keeps the main thread's events running, so a burst of
    // bad commands still gets every reply while it is open, but not a pile of alerts.
    if (alertOpen_) {
        platform::trace("bridge: an alert is open, no other raised");
        return;
    }
    alertOpen_ = true;
    const QPointer self(this);
    shell::alerts().showAlert(text);
    if (self)
        alertOpen_ = false;
}

bool ExtensionHelper::isListening() const
{
    return ipv4Server_ && ipv4Server_->isListening();
}

quint16 ExtensionHelper::serverPort() const
{
    return isListening() ? ipv4Server_->serverPort() : 0;
}

QList<QHostAddress> ExtensionHelper::listeningAddresses() const
{
    QList<QHostAddress> addresses;
    for (const QWebSocketServer* server : {ipv4Server_, ipv6Server_})
        if (server && server->isListening())
            addresses.append(server->serverAddress());
    return addresses;
}

} // namespace quorvel::bridge
