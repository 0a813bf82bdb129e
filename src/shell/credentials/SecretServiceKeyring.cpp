/*
 * Implements CredentialKeyring over the Secret Service, keeping every credential in one entry
 * named by kEntry under the given service name. Reads and writes go through qtkeychain jobs, each
 * answering its callback when the job finishes. storesBeyondSession asks the Secret Service over
 * the session bus which collection the "default" alias points to. It answers true only when that
 * is a real collection other than the in-memory session one. makeSecretService hands out the class
 * as a shared CredentialKeyring.
 */
#include "shell/credentials/CredentialKeyring.h"

#include <qt6keychain/keychain.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace quorvel::shell {
namespace {

const QString kEntry = QStringLiteral("credentials");
// gnome-keyring's in-memory collection, gone at logout; "/" is no collection at all.
const QString kSessionCollection = QStringLiteral("/org/freedesktop/secrets/collection/session");

// qtkeychain writes into the Secret Service's default collection; its own plain-file fallback stays off.
class SecretServiceKeyring final : public CredentialKeyring {
public:
    explicit SecretServiceKeyring(QString service) : service_(std::move(service)) {}

    void read(Read done) override
    {
        auto* job = new QKeychain::ReadPasswordJob(service_);
        job->setInsecureFallback(false);
        job->setKey(kEntry);
        // The job is the connection's context, and `done` is copied into the handler, so the
        // answer needs nothing from this object after start.
        QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job* finished) {
            auto* read = static_cast<QKeychain::ReadPasswordJob*>(finished);
            // A missing entry answers with a default Entry, distinct from every other error, which
            // becomes Unreadable with the job's message.
            if (read->error() == QKeychain::EntryNotFound)
                done({});
            else if (read->error() != QKeychain::NoError)
                done({Entry::Found::Unreadable, {}, read->errorString()});
            else
                done({Entry::Found::Text, read->textData().toStdString(), {}});
        });
        job->start();
    }

    void write(std::string text, Written done) override
    {
        auto* job = new QKeychain::WritePasswordJob(service_);
        job->setInsecureFallback(false);
        job->setKey(kEntry);
        job->setTextData(QString::fromStdString(text));
        QObject::connect(job, &QKeychain::Job::finished, job, [done](QKeychain::Job* finished) {
            // The error string is passed even on success; the caller looks at it only when the
            // write was refused.
            done(finished->error() == QKeychain::NoError, finished->errorString());
        });
        job->start();
    }

    void storesBeyondSession(Persistence done) override
    {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
            QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("ReadAlias"));
        // ReadAlias answers the object path of the collection behind the "default" alias.
        call << QStringLiteral("default");
        const auto answered = [done](QDBusPendingCallWatcher* watcher) {
            // deleteLater frees the parentless watcher once this handler returns, since nothing
            // else owns it.
            watcher->deleteLater();
            const QDBusPendingReply<QDBusObjectPath> reply = *watcher;
            if (reply.isError()) {
                qWarning("credentials: the keyring does not say where it stores: %s",
                         qPrintable(reply.error().message()));
                // Failing to ask counts as not lasting, so the caller treats the keyring as one
                // that cannot store.
                done(false);
                return;
            }
            const QString collection = reply.value().path();
            done(collection != QLatin1String("/") && collection != kSessionCollection);
        };
        // Asynchronous, so the main thread never waits on the bus; `answered` runs when the reply
        // or error arrives.
        auto* watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, answered);
    }

private:
    QString service_;
};

} // namespace

std::shared_ptr<CredentialKeyring> CredentialKeyring::makeSecretService(QString service)
{
    return std::make_shared<SecretServiceKeyring>(std::move(service));
}

} // namespace quorvel::shell
