// What an idle program costs the machine: the program started on an empty profile, offscreen, and
// left alone once its window is up; its processor time (user and system) over the idle period, given
// per idle minute. Goal: under 20 ms per idle minute, without UDisks2 (/0: the mount table is watched)
// and with it (/1: a stand-in UDisks2 on a private bus that the program takes for the system bus).
// The idle period is 6 seconds by default, which takes in three turns of a 2-second poll and the
// start of the 10-second synchronisation tick, short enough for every benchmark pass;
// --idle_seconds=60 measures a whole minute.
#include "ProgramProfile.h"
#include "fakes/BuildPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <optional>
#include <csignal>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

double idleSeconds = 6;

// Processor time the process has used so far, in milliseconds; negative when it cannot be read.
double processorMs(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.readAll();
    // The fields after the command name, which may hold blanks, start after its closing parenthesis.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13)
        return -1;
    const double ticks = fields[11].toDouble() + fields[12].toDouble();  // utime, stime
    return ticks * 1000.0 / double(::sysconf(_SC_CLK_TCK));
}

bool waitForLine(QProcess& process, const QByteArray& start, int timeoutMs)
{
    QByteArray output;
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < timeoutMs && process.state() != QProcess::NotRunning) {
        process.waitForReadyRead(100);
        output += process.readAllStandardOutput();
        for (const QByteArray& line : output.split('\n'))
            if (line.startsWith(start))
                return true;
    }
    return false;
}

// A private message bus with the stand-in UDisks2 on it, for as long as this lives.
class UDisks2Bus {
public:
    UDisks2Bus()
    {
        daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--session"), QStringLiteral("--nofork"),
                                                      QStringLiteral("--print-address=1")});
        if (!daemon_.waitForReadyRead(10'000))
            return;
        const QString address = QString::fromUtf8(daemon_.readLine().trimmed());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), address);
        udisks_.setProcessEnvironment(environment);
        udisks_.start(QString::fromUtf8(build_paths::idleUDisks2), {});
        if (waitForLine(udisks_, "ready", 10'000))
            address_ = address;
    }
    ~UDisks2Bus()
    {
        for (QProcess* process : {&udisks_, &daemon_}) {
            process->terminate();
            process->waitForFinished(10'000);
        }
    }

    // Empty when the bus or the service did not start.
    QString address() const { return address_; }

private:
    QProcess daemon_;
    QProcess udisks_;
    QString address_;
};

void BM_IdleProgram(benchmark::State& state)
{
    const bool withUDisks2 = state.range(0) != 0;
    double perMinute = 0;
    for (auto _ : state) {
        const ProgramProfile profile;
        QProcessEnvironment environment = profile.environment();
        std::optional<UDisks2Bus> bus;
        if (withUDisks2) {
            bus.emplace();
            if (bus->address().isEmpty()) {
                state.SkipWithError("no private bus with UDisks2 on it (dbus-daemon)");
                break;
            }
            environment.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), bus->address());
        }
        QProcess program;
        program.setProcessEnvironment(environment);
        program.start(QString::fromUtf8(build_paths::idleProbe), {});
        if (!waitForLine(program, "exposed ", 30'000)) {
            state.SkipWithError("the program did not show its window");
            break;
        }
        // What the start queued behind the window settles first.
        QThread::msleep(1000);
        const double before = processorMs(program.processId());
        QThread::msleep(static_cast<unsigned long>(idleSeconds * 1000));
        const double after = processorMs(program.processId());
        ::kill(pid_t(program.processId()), SIGTERM);
        program.waitForFinished(30'000);
        if (before < 0 || after < 0) {
            state.SkipWithError("the program's processor time cannot be read");
            break;
        }
        perMinute = (after - before) * 60 / idleSeconds;
        state.SetIterationTime(idleSeconds);
    }
    state.counters["idle_s"] = idleSeconds;
    state.counters["cpu_ms_per_idle_minute"] = perMinute;  // goal: < 20
}
BENCHMARK(BM_IdleProgram)->ArgName("udisks2")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--idle_seconds=", 15) == 0)
            idleSeconds = std::max(1.0, std::stod(argv[i] + 15));
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
