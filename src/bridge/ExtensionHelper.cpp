/*
 * Runs the loopback WebSocket bridge. listen makes an IPv4 server and then an IPv6 one on the same
 * port, and each handshake goes through the origin check. A socket accepted on the bridge path
 * becomes a session under an id that only grows. Each text message is counted against the
 * per-session and global in-flight limits and handled by handleClientMessage on the serial queue.
 * Its outcome is posted back to the main thread, where the counts are released and the clipboard
 * write, the reply and the alert are delivered. Every step looks the session up by id, so a
 * session that left in between just gets nothing.
 */
#include "bridge/ExtensionHelper.h"

#include "bridge/BridgeAccess.h"
#include "bridge/ClientMessage.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Trace.h"
#include "shell/window/Alerts.h"
#include "shell/NamesAndKeys.h"

#include <QPointer>
#include <QWebSocket>
#include <QWebSocketCorsAuthenticator>
#include <QWebSocketServer>

namespace quorvel::bridge {
namespace {

// Closes a connection that never becomes a session; it goes once the closing is through.
void closeUnserved(QWebSocket* socket, QWebSocketProtocol::CloseCode code, const QString& reason)
{
    // The socket is deleted only once the close is through, not while the closing is still under
    // way.
    QObject::connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
    socket->close(code, reason);
}

} // namespace

ExtensionHelper::ExtensionHelper(platform::NotificationCenter& notifications, shell::Alerts& alerts, QObject* parent)
    : QObject(parent)
    , notifications_(notifications)
    , alerts_(alerts)
{
}

ExtensionHelper::~ExtensionHelper()
{
    // Work still queued finishes; its results find this helper gone and are dropped.
    queue_.shutdown();
    // Cuts each socket's signals to this helper before its members go, so no late message or
    // disconnect reaches sessions_ during destruction.
    for (auto& [id, session] : sessions_)
        session.socket->disconnect(this);
}

void ExtensionHelper::startWebSocketServer(quint16 port)
{
    // The QPointer drops the posted listen when the helper is destroyed before the main thread
    // runs it.
    platform::postToMain([self = QPointer(this), port] {
        if (self)
            self->listen(port);
    });
}

void ExtensionHelper::listen(quint16 port)
{
    if (isListening())
        return;
    // Any server kept from an earlier call that is not listening is dropped, so every try starts
    // from none.
    delete std::exchange(ipv4Server_, nullptr);
    delete std::exchange(ipv6Server_, nullptr);

    ipv4Server_ = makeServer();
    if (!ipv4Server_->listen(QHostAddress::LocalHost, port)) {
        platform::trace("bridge: cannot listen on 127.0.0.1 port", port, ":", ipv4Server_->errorString().toStdString());
        delete std::exchange(ipv4Server_, nullptr);
        return;
    }
    ipv6Server_ = makeServer();
    // A failed ::1 leaves IPv4 serving alone; isListening and serverPort look at the IPv4 server
    // only.
    if (!ipv6Server_->listen(QHostAddress::LocalHostIPv6, ipv4Server_->serverPort())) {
        platform::trace("bridge: cannot listen on ::1 port", ipv4Server_->serverPort(), ":",
                        ipv6Server_->errorString().toStdString(), "; 127.0.0.1 serves alone");
        delete std::exchange(ipv6Server_, nullptr);
    }
    platform::trace("bridge: listening on port", ipv4Server_->serverPort());
}

QWebSocketServer* ExtensionHelper::makeServer()
{
    // Parented to the helper, so both servers go with it; NonSecureMode means plain ws without
    // TLS.
    auto* server = new QWebSocketServer(QStringLiteral("Quorvel"), QWebSocketServer::NonSecureMode, this);
    // Emitted during the handshake, before the connection exists.
    connect(server, &QWebSocketServer::originAuthenticationRequired, this, &ExtensionHelper::authenticateOrigin);
    // The captured server tells acceptPendingConnections which of the two servers to drain.
    connect(server, &QWebSocketServer::newConnection, this, [this, server] { acceptPendingConnections(server); });
    connect(server, &QWebSocketServer::acceptError, this, [](QAbstractSocket::SocketError error) {
        platform::trace("bridge: accept failed, socket error", int(error));
    });
    return server;
}

void ExtensionHelper::authenticateOrigin(QWebSocketCorsAuthenticator* authenticator)
{
    const bool allowed = isAllowedOrigin(authenticator->origin());
    // An origin that is not allowed makes the server refuse the handshake, so no socket is ever
    // made for it.
    authenticator->setAllowed(allowed);
    if (!allowed)
        platform::trace("bridge: handshake refused for its origin");
}

void ExtensionHelper::acceptPendingConnections(QWebSocketServer* server)
{
    // Loops until nextPendingConnection returns null, taking every connection the server holds.
    while (QWebSocket* socket = server->nextPendingConnection()) {
        // Reparenting to the helper ties the socket's life to the helper rather than to the server
        // that accepted it.
        socket->setParent(this);
        // The path is only known after the handshake, so a wrong path is closed with 1008 rather
        // than refused.
        if (!isBridgePath(socket->requestUrl().path())) {
            platform::trace("bridge: connection to another path closed");
            closeUnserved(socket, QWebSocketProtocol::CloseCodePolicyViolated, {});
            continue;
        }
        // Refused sessions stay in sessions_ until they disconnect, so they still count against
        // this limit.
        if (sessions_.size() >= maxSessions) {
            platform::trace("bridge: connection refused,", sessions_.size(), "clients connected");
            closeUnserved(socket, closeCodeTryAgainLater, QStringLiteral("too many connections"));
            continue;
        }
        // Set before any message signal is connected, so even the first message is held to the
        // limit.
        socket->setMaxAllowedIncomingMessageSize(maxMessageBytes);
        socket->setMaxAllowedIncomingFrameSize(maxMessageBytes);

        // Ids are never reused, so a late reply for a departed id cannot reach a newer session.
        const SessionId id = nextSessionId_++;
        sessions_.emplace(id, Session{socket});
        connect(socket, &QWebSocket::textMessageReceived, this, [this, id](const QString& text) { messageArrived(id, text); });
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
    // deleteLater, not delete, because this runs from the socket's own disconnected signal.
    found->second.socket->deleteLater();
    sessions_.erase(found);
    platform::trace("bridge: client", id, "left,", sessions_.size(), "connected");
    // The disconnect notice is posted only when the last session leaves.
    if (sessions_.empty())
        notifications_.post(shell::notification::OmbrithClientDisonnected);
}

void ExtensionHelper::messageArrived(SessionId id, const QString& text)
{
    const auto found = sessions_.find(id);
    // A refused session's messages are dropped while its close goes through.
    if (found == sessions_.end() || found->second.refused)
        return;
    Session& session = found->second;
    // Kept as UTF-8, half the size of Qt's text, which goes as soon as this returns.
    QByteArray utf8 = text.toUtf8();
    // The socket cannot be told to stop reading, so a client that sends faster than its messages
    // are handled is closed rather than queued without end.
    if (session.messagesInFlight >= maxMessagesInFlightPerSession || bytesInFlight_ + utf8.size() > maxBytesInFlight) {
        platform::trace("bridge: client", id, "sent while", session.messagesInFlight, "of its messages and",
                        bytesInFlight_, "bytes were in flight, closed");
        // With a 64 MiB budget, one 32 MiB message handled and another waiting still fit, and any
        // further byte refuses. A session with 16 messages in flight is closed on its 17th,
        // however small.
        session.refused = true;
        // The session stays in the map until its disconnected signal, so messageDone still finds
        // it for messages in flight.
        session.socket->close(closeCodeTryAgainLater, QStringLiteral("try again later"));
        return;
    }
    parseJsonStringDataFromClient(id, std::move(utf8));
}

void ExtensionHelper::parseJsonStringDataFromClient(SessionId sender, QByteArray utf8)
{
    // The session count is raised only if the session still exists; messageDone lowers it under
    // the same condition.
    if (const auto found = sessions_.find(sender); found != sessions_.end())
        ++found->second.messagesInFlight;
    const qsizetype bytes = utf8.size();
    bytesInFlight_ += bytes;
    queue_.post([self = QPointer(this), sender, bytes, utf8 = std::move(utf8)]() mutable {
        // Moving the bytes into a temporary frees them once the call returns, so the closure holds
        // no copy while the outcome travels back.
        ClientMessageOutcome outcome = handleClientMessage(std::exchange(utf8, {}));
        platform::postToMain([self, sender, bytes, outcome = std::move(outcome)]() mutable {
            if (!self)
                return;
            // Counts are released before delivery, because an alert runs a nested event loop and
            // new messages must be measured against the freed budget meanwhile.
            self->messageDone(sender, bytes);
            if (!outcome.ignored())
                self->deliver(sender, std::move(outcome));
        });
    });
}

void ExtensionHelper::messageDone(SessionId sender, qsizetype bytes)
{
    // Bytes are taken off even when the session is gone, matching the unconditional add, so a
    // departed sender leaks no budget.
    bytesInFlight_ -= bytes;
    if (const auto found = sessions_.find(sender); found != sessions_.end())
        --found->second.messagesInFlight;
}

void ExtensionHelper::deliver(SessionId sender, ClientMessageOutcome outcome)
{
    // Clipboard first, then the reply, then the alert, which blocks until dismissed.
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
    found->second.socket->sendTextMessage(QString::fromStdString(jsonString(reply)));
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
    // The modal alert runs events that may destroy this helper; the flag is touched only if the
    // helper survived.
    const QPointer self(this);
    alerts_.showAlert(text);
    if (self)
        alertOpen_ = false;
}

bool ExtensionHelper::isListening() const
{
    // Listening means the IPv4 server listens; the IPv6 server alone never counts.
    return ipv4Server_ && ipv4Server_->isListening();
}

quint16 ExtensionHelper::serverPort() const
{
    return isListening() ? ipv4Server_->serverPort() : 0;
}

QList<QHostAddress> ExtensionHelper::listeningAddresses() const
{
    QList<QHostAddress> addresses;
    // IPv4 comes first, then IPv6 when it listens.
    for (const QWebSocketServer* server : {ipv4Server_, ipv6Server_})
        if (server && server->isListening())
            addresses.append(server->serverAddress());
    return addresses;
}

} // namespace quorvel::bridge
