#include "app/SingleInstance.h"

#include "platform/Trace.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>

namespace quorvel::app {
namespace {

constexpr QByteArrayView kAnswerOK = "ok\n";
constexpr QByteArrayView kAnswerRefused = "error\n";
// A connection that sends no whole line within this time is dropped.
constexpr std::chrono::seconds kRequestTimeout{5};
constexpr unsigned long kConnectRetryMs = 25;

QString lockPath(const QString& folder)
{
    return folder + QStringLiteral("/instance.lock");
}

QString socketPathIn(const QString& folder)
{
    return folder + QStringLiteral("/instance.sock");
}

} // namespace

QString SingleInstance::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + QStringLiteral("/quorvel");
}

SingleInstance::SingleInstance(QString folder) : folder_(std::move(folder)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::socketPath() const
{
    return socketPathIn(folder_);
}

SingleInstance::Role SingleInstance::claim()
{
    QDir().mkdir(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The kernel's lock on the open file: it goes with the process however that ends, so no start
    // leaves a stale lock, and nothing is written or flushed to disk to take it. The file stays: a
    // start that removed it could let a later one lock a file the next one no longer sees.
    lock_.emplace(::open(QFile::encodeName(lockPath(folder_)).constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC,
                         0600));
    int locked = -1;
    if (lock_->valid()) {
        do
            locked = ::flock(lock_->get(), LOCK_EX | LOCK_NB);
        while (locked != 0 && errno == EINTR);
    }
    if (locked != 0) {
        const bool heldByAnother = lock_->valid() && errno == EWOULDBLOCK;
        lock_.reset();
        if (heldByAnother)
            return Role::secondary;
        platform::trace("SingleInstance: no lock in", folder_.toStdString(), "- running without the rule");
        return Role::unguarded;
    }
    // Holding the lock, any socket left here belongs to a start that died.
    QLocalServer::removeServer(socketPath());
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath())) {
        platform::trace("SingleInstance: cannot listen:", server_->errorString().toStdString());
        return Role::primary;
    }
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::acceptConnections);
    return Role::primary;
}

void SingleInstance::setRequestHandler(std::function<void(const InstanceRequest&)> handler)
{
    handler_ = std::move(handler);
}

void SingleInstance::acceptConnections()
{
    while (QLocalSocket* connection = server_->nextPendingConnection()) {
        connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
        connect(connection, &QLocalSocket::readyRead, this, [this, connection] { readRequest(*connection); });
        QTimer::singleShot(kRequestTimeout, connection, &QLocalSocket::abort);
        readRequest(*connection);
    }
}

void SingleInstance::readRequest(QLocalSocket& connection)
{
    if (!connection.canReadLine()) {
        if (connection.bytesAvailable() >= kMaxInstanceLineBytes)
            connection.abort();
        return;
    }
    QByteArray line = connection.readLine(kMaxInstanceLineBytes);
    // One request per connection: whatever follows the first line is not read.
    connection.disconnect(this);
    if (!line.endsWith('\n')) {
        connection.abort();
        return;
    }
    line.chop(1);
    const std::optional<InstanceRequest> request = parseInstanceRequest(line);
    connection.write(request ? kAnswerOK.toByteArray() : kAnswerRefused.toByteArray());
    connection.disconnectFromServer();
    if (!request) {
        platform::trace("SingleInstance: dropped a request that is not one");
        return;
    }
    if (handler_)
        handler_(*request);
}

bool SingleInstance::forward(const QString& folder, const InstanceRequest& request,
                             std::chrono::milliseconds connectTimeout, std::chrono::milliseconds answerTimeout)
{
    QDeadlineTimer deadline(connectTimeout);
    QLocalSocket socket;
    while (true) {
        socket.connectToServer(socketPathIn(folder));
        if (socket.waitForConnected(int(std::max<qint64>(deadline.remainingTime(), 0))))
            break;
        if (deadline.hasExpired())
            return false;
        QThread::msleep(kConnectRetryMs);
    }
    socket.write(instanceRequestLine(request));
    deadline.setRemainingTime(answerTimeout);
    QByteArray answer;
    while (!answer.endsWith('\n') && answer.size() < 16) {
        if (!socket.bytesAvailable() && !socket.waitForReadyRead(int(std::max<qint64>(deadline.remainingTime(), 0))))
            return false;
        answer += socket.read(16 - answer.size());
    }
    return answer == kAnswerOK;
}

} // namespace quorvel::app
