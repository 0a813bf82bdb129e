// A stand-in for the program in the keyring test: "write KEY VALUE" stores through the session's
// credential store and waits until a fresh store reads it back; "read KEY" prints what it finds.
#include "shell/credentials/CredentialStore.h"

#include "platform/QtMainDispatcher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTimer>

#include <cstdio>
#include <optional>

using quorvel::shell::CredentialStore;

namespace {

std::shared_ptr<CredentialStore> loaded()
{
    auto store = CredentialStore::makeForSession();
    std::optional<bool> available;
    store->load([&](bool ok) { available = ok; });
    const QDeadlineTimer deadline(10'000);
    while (!available && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    return available.value_or(false) ? store : nullptr;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Quorvel"));
    QCoreApplication::setOrganizationName(QStringLiteral("Quorvel"));
    quorvel::platform::installQtMainDispatcher();
    const QStringList args = QCoreApplication::arguments();
    const auto store = loaded();
    if (!store)
        return 2;
    if (args.size() == 4 && args[1] == QLatin1String("write")) {
        if (!store->write(args[2].toStdString(), args[3].toStdString()))
            return 3;
        const QDeadlineTimer deadline(10'000);
        while (!deadline.hasExpired()) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            if (const auto again = loaded(); again && again->read(args[2].toStdString()) == args[3].toStdString())
                return 0;
        }
        return 4;
    }
    if (args.size() == 3 && args[1] == QLatin1String("read")) {
        const auto value = store->read(args[2].toStdString());
        std::printf("%s", value ? value->c_str() : "(absent)");
        return 0;
    }
    return 1;
}
