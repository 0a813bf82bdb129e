#include "shell/desktop/WebPageOpeners.h"

#include "platform/Trace.h"

#include <QCoreApplication>
#include <QProcess>

#include <memory>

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
    std::size_t next = 0;
    std::function<void(bool)> done;
};

void runNext(const std::shared_ptr<OpenerRun>& run)
{
    if (run->next == run->commands.size()) {
        if (run->done)
            run->done(false);
        return;
    }
    const QStringList command = run->commands[run->next++];
    // Parentless, and deleted once it ended: the program's quit neither waits for it nor kills it.
    auto* process = new QProcess;
    process->setProgram(command.front());
    process->setArguments(command.mid(1));
    process->setStandardInputFile(QProcess::nullDevice());
    process->setProcessChannelMode(QProcess::ForwardedChannels);
    QObject::connect(process, &QProcess::finished, process, [process, run](int code, QProcess::ExitStatus status) {
        process->deleteLater();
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

void runUntilOneOpens(std::vector<QStringList> commands, std::function<void(bool opened)> done)
{
    auto run = std::make_shared<OpenerRun>(OpenerRun{std::move(commands), 0, std::move(done)});
    if (run->commands.empty()) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), [run] { runNext(run); }, Qt::QueuedConnection);
        return;
    }
    runNext(run);
}

} // namespace quorvel::shell
