/*
 * Factories for the file and keyring stores, and the choice between them for a session.
 * makeForSession asks the session bus whether the Secret Service name is registered or can be
 * started. If so, it builds a keyring store named "Quorvel" that also receives the data folder's
 * credentials.json path. Otherwise it builds a file store at that path and logs a warning.
 */
#include "shell/credentials/CredentialStore.h"

#include "platform/Paths.h"
#include "shell/credentials/FileCredentialStore.h"
#include "shell/credentials/KeyringCredentialStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>

namespace quorvel::shell {
namespace {

bool sessionHasSecretService()
{
    const QString secrets = QStringLiteral("org.freedesktop.secrets");
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusConnectionInterface* daemon = bus.isConnected() ? bus.interface() : nullptr;
    if (!daemon)
        return false;
    // A running service and one the bus can start both count. These are blocking D-Bus calls, and
    // a failed reply's value() reads as false or an empty list.
    return daemon->isServiceRegistered(secrets).value() || daemon->activatableServiceNames().value().contains(secrets);
}

} // namespace

std::shared_ptr<CredentialStore> CredentialStore::makeFile(std::filesystem::path file)
{
    return std::make_shared<FileCredentialStore>(std::move(file));
}

std::shared_ptr<CredentialStore> CredentialStore::makeKeyring(std::string service)
{
    return std::make_shared<KeyringCredentialStore>(
        CredentialKeyring::makeSecretService(QString::fromStdString(service)));
}

std::shared_ptr<CredentialStore> CredentialStore::makeForSession()
{
    // Both choices get this path, because the keyring store takes it as well.
    std::filesystem::path file = platform::appDataDirectory() / "credentials.json";
    if (sessionHasSecretService())
        return std::make_shared<KeyringCredentialStore>(CredentialKeyring::makeSecretService(QStringLiteral("Quorvel")),
                                                        std::move(file));
    qWarning("credentials: no Secret Service on the session bus; keeping them in %s, readable by this user only",
             file.c_str());
    return makeFile(std::move(file));
}

} // namespace quorvel::shell
