/*
 * Runs one program with a desktop session's environment and collects its standard output into
 * output_. hasLine, linesStartingWith and waitForExit each append whatever output is pending
 * before they look, so output() holds only what those calls have read. The waits poll their
 * condition through fakes::runEventsUntil. The destructor kills a process that is still running.
 */
#pragma once

#include "fakes/DesktopSession.h"
#include "fakes/RunEventsUntil.h"

#include <QProcess>

#include <csignal>
#include <memory>

namespace quorvel::app::test {

// One run of a program in a desktop session, its standard output read line by line.
class ProgramProcess {
public:
    ProgramProcess(const quorvel::test::DesktopSession& session, const QString& program, const QStringList& arguments = {},
                   const QProcessEnvironment& extra = {})
    {
        QProcessEnvironment environment = session.environment();
        // Variables in extra overwrite the session's variables of the same name.
        environment.insert(extra);
        process_.setProcessEnvironment(environment);
        // Standard error stays apart from output_ and is read only through errors().
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start(program, arguments);
        process_.waitForStarted();
    }
    ~ProgramProcess()
    {
        // Kill and wait, so the QProcess is never destroyed while its child still runs.
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            process_.waitForFinished();
        }
    }

    bool hasLine(const QByteArray& line)
    {
        output_ += process_.readAllStandardOutput();
        // Matches whole lines only: "pens disconnected\nx" splits into "pens disconnected" and
        // "x".
        return output_.split('\n').contains(line);
    }
    bool waitForLine(const QByteArray& line)
    {
        return fakes::runEventsUntil([&] { return hasLine(line); });
    }
    int linesStartingWith(const QByteArray& start)
    {
        output_ += process_.readAllStandardOutput();
        int count = 0;
        for (const QByteArray& line : output_.split('\n'))
            count += line.startsWith(start) ? 1 : 0;
        return count;
    }
    // The exit status, or nothing when the process crashed or outlived the tests' hang guard.
    std::optional<int> waitForExit()
    {
        if (!fakes::runEventsUntil([&] { return process_.state() == QProcess::NotRunning; }))
            return std::nullopt;
        output_ += process_.readAllStandardOutput();
        // A process ended by a signal such as SIGKILL is a crash exit, so it gives nothing rather
        // than an exit code.
        if (process_.exitStatus() != QProcess::NormalExit)
            return std::nullopt;
        return process_.exitCode();
    }
    bool isRunning() const { return process_.state() != QProcess::NotRunning; }
    qint64 processId() const { return process_.processId(); }
    void signal(int number) { ::kill(pid_t(process_.processId()), number); }
    QByteArray errors() { return process_.readAllStandardError(); }
    QByteArray output() const { return output_; }

private:
    QProcess process_;
    QByteArray output_;
};

} // namespace quorvel::app::test
