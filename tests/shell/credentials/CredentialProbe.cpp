// A stand-in for the program in the keyring test: "write KEY VALUE" stores through the session's
// credential store and waits until the store says it is kept and a fresh store reads it back,
// "remove KEY" until a fresh store finds it absent; "read KEY" prints what it finds. "serve" keeps one
// store for a whole run and takes those commands from its input, a line each, answering each with a
// line, so that the keyring can change between them.
#include "shell/credentials/CredentialStore.h"

#include "platform/QtMainDispatcher.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>

using quorvel::shell::CredentialStore;

// Qt's D-Bus thread can leave its thread object behind when a process ends while that thread is still
// busy; under the leak checker that alone would fail a run. Full stacks let the one suppression name it.
extern "C" const char* __asan_default_options()
{
    return "fast_unwind_on_malloc=0";
}
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:QDaemonThread::QDaemonThread\n";
}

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

// Writes `value` under `key`, or removes the key when there is none; 0 once a fresh store agrees.
// A write is first waited for until the store says it is kept: a fresh store started while it is still
// on its way would merge what the keyring holds and save that over it, which the program, one store
// at a time, never does. The answer may come after this gave up, hence the shared flag.
int change(CredentialStore& store, const std::string& key, const std::optional<std::string>& value)
{
    const auto kept = std::make_shared<std::optional<bool>>();
    const CredentialStore::Kept answered = [kept](bool ok) { *kept = ok; };
    if (value ? !store.write(key, *value, answered) : !store.remove(key))
        return 3;
    const QDeadlineTimer deadline(10'000);
    while (value && !*kept && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    if (value && !kept->value_or(false))
        return 5;
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        if (const auto again = loaded(); again && again->read(key) == value)
            return 0;
    }
    return 4;
}

std::string valueOf(const CredentialStore& store, const std::string& key)
{
    return store.read(key).value_or("(absent)");
}

int serve(CredentialStore& store)
{
    std::string line;
    while (std::getline(std::cin, line)) {
        std::istringstream words(line);
        std::string verb, key, value;
        words >> verb >> key >> value;
        if (verb == "write")
            std::printf("%d\n", change(store, key, value));
        else if (verb == "remove")
            std::printf("%d\n", change(store, key, std::nullopt));
        else if (verb == "read")
            std::printf("%s\n", valueOf(store, key).c_str());
        else
            return 1;
        std::fflush(stdout);
    }
    return 0;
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
    if (args.size() == 4 && args[1] == QLatin1String("write"))
        return change(*store, args[2].toStdString(), args[3].toStdString());
    if (args.size() == 3 && args[1] == QLatin1String("remove"))
        return change(*store, args[2].toStdString(), std::nullopt);
    if (args.size() == 3 && args[1] == QLatin1String("read")) {
        std::printf("%s", valueOf(*store, args[2].toStdString()).c_str());
        return 0;
    }
    if (args.size() == 2 && args[1] == QLatin1String("serve"))
        return serve(*store);
    return 1;
}
