#include "shell/desktop/WebPageOpeners.h"

#include "platform/Trace.h"

#include <QCoreApplication>
#include <QProcess>

#include <memory>
#include <optional>

namespace quorvel::shell {

std::vector<QStringList> webPageOpeners(const QUrl& page, const QString& xdgOpen, const QString& browserVariable)
{
    const QString address = page.toString(QUrl::FullyEncoded);
    if (!xdgOpen.isEmpty())
        return {{xdgOpen, address}};
    std::vector<QStringList> commands;
    for (const QString& entry : browserVariable.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        QStringList command = QProcess::splitCommand(entry);
        if (command.isEmpty())
            continue;
        bool placed = false;
        for (qsizetype i = 1; i < command.size(); ++i) {
            if (command[i].contains(QLatin1String("%s"))) {
                command[i].replace(QLatin1String("%s"), address);
                placed = true;
            }
        }
        if (!placed)
            command.append(address);
        commands.push_back(std::move(command));
    }
    return commands;
}

namespace {

struct OpenerRun {
    std::vector<QStringList> commands;
    platform::Scheduler& scheduler;
    std::function<void(bool)> done;
    std::size_t next = 0;
};

// One command of the run: counted as opened once its grace period passed while it ran.
struct Attempt {
    std::optional<platform::Scheduler::TimerId> gracePeriod;
    bool counted = false;
};

void runNext(const std::shared_ptr<OpenerRun>& run)
{
    if (run->next == run->commands.size()) {
        if (run->done)
            run->done(false);
        return;
    }
    const QStringList command = run->commands[run->next++];
    auto attempt = std::make_shared<Attempt>();
    // Parentless, and deleted once it ended: the program's quit neither waits for it nor kills it.
    auto* process = new QProcess;
    process->setProgram(command.front());
    process->setArguments(command.mid(1));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::started, process, [run, attempt] {
        attempt->gracePeriod = run->scheduler.schedule(openerGracePeriod, [run, attempt] {
            attempt->gracePeriod.reset();
            attempt->counted = true;
            platform::trace("WebPageOpeners: the opener still runs after its grace period; the page counts as opened");
            if (run->done)
                run->done(true);
        });
    });
    QObject::connect(process, &QProcess::finished, process, [process, run, attempt](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (attempt->counted) {
            // The browser the opener ran in the foreground has ended: the page counted as opened already.
            platform::trace("WebPageOpeners: an opener counted as opened ended, status", code);
            return;
        }
        if (attempt->gracePeriod)
            run->scheduler.cancel(*attempt->gracePeriod);
        if (status == QProcess::NormalExit && code == 0) {
            if (run->done)
                run->done(true);
            return;
        }
        platform::trace("WebPageOpeners: the opener ended in failure, status", code);
        runNext(run);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, run](QProcess::ProcessError error) {
        // A crash is answered by `finished`; only a program that never started ends here.
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        platform::trace("WebPageOpeners: the opener did not start");
        runNext(run);
    });
    // Started on a later turn, so that even a program that cannot start answers after the caller returned.
    QMetaObject::invokeMethod(process, [process] { process->start(); }, Qt::QueuedConnection);
}

} // namespace

void runUntilOneOpens(std::vector<QStringList> commands, platform::Scheduler& scheduler,
                      std::function<void(bool opened)> done)
{
    auto run = std::make_shared<OpenerRun>(OpenerRun{std::move(commands), scheduler, std::move(done)});
    if (run->commands.empty()) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [run] { runNext(run); }, Qt::QueuedConnection);
        return;
    }
    runNext(run);
}

} // namespace quorvel::shell
