// What an idle program costs the machine: the program started on an empty profile, offscreen, and
// left alone once its window is up; its processor time (user and system) over the idle period, given
// per idle minute. Goal: under 20 ms per idle minute.
// The idle period is 6 seconds by default, which takes in three turns of a 2-second poll and the
// start of the 10-second synchronisation tick, short enough for every benchmark pass;
// --idle_seconds=60 measures a whole minute.
#include "ProgramProfile.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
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

void BM_IdleProgram(benchmark::State& state)
{
    double perMinute = 0;
    for (auto _ : state) {
        const ProgramProfile profile;
        QProcess program;
        program.setProcessEnvironment(profile.environment());
        program.start(QStringLiteral(QUORVEL_IDLE_PROBE), {});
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
BENCHMARK(BM_IdleProgram)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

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
