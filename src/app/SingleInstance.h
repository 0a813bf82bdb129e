#pragma once

#include "app/InstanceRequest.h"
#include "platform/FileDescriptor.h"

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLocalServer;
class QLocalSocket;

namespace quorvel::app {

// One program per user: the first start holds a lock file and listens on a user-only local socket
// beside it; a later start hands its request over that socket and leaves before it opens anything.
class SingleInstance final : public QObject {
public:
    enum class Role { primary, secondary, unguarded };

    // $XDG_RUNTIME_DIR/quorvel.
    static QString defaultFolder();

    explicit SingleInstance(QString folder = defaultFolder());
    ~SingleInstance() override;

    // Takes the lock and listens (primary), or finds another instance holding it (secondary). When the
    // folder cannot hold a lock at all, the program runs unguarded rather than not at all.
    Role claim();
    // Requests of later starts, read on the event loop once claim() made this the primary.
    void setRequestHandler(std::function<void(const InstanceRequest&)> handler);

    // From a later start: sends the request and waits for the running instance's "ok". Keeps trying
    // to connect until the connect timeout, since the first start may still be setting up its socket.
    // The running instance answers only once its own start reached its event loop, which on a busy
    // machine may take far longer than connecting: the answer has a timeout of its own.
    static bool forward(const QString& folder, const InstanceRequest& request,
                        std::chrono::milliseconds connectTimeout = std::chrono::seconds(5),
                        std::chrono::milliseconds answerTimeout = std::chrono::minutes(1));

    QString socketPath() const;

private:
    void acceptConnections();
    void readRequest(QLocalSocket& connection);

    QString folder_;
    std::optional<platform::FileDescriptor> lock_;  // the open lock file while this start holds it
    QLocalServer* server_ = nullptr;
    std::function<void(const InstanceRequest&)> handler_;
};

} // namespace quorvel::app
