// The program's start on an empty profile, offscreen. Goals:
//  - from the program's entry (the application object) to the main window exposed: under 100 ms;
//  - the whole start, process start to exit, within 1.5x of a bare QApplication + QMainWindow program
//    measured in the same run, the two started in turns.
// Each run gets fresh XDG folders and an earlier, untimed start in them, as a returning user has:
// the database made, the terms agreed, no account (the login view).
#include "ProgramProfile.h"
#include "fakes/BuildPaths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

struct Start {
    double wallMs = 0;
    double exposedMs = 0;
};

Start runOnce(const QString& program, const ProgramProfile& profile)
{
    QProcess process;
    process.setProcessEnvironment(profile.environment());
    QElapsedTimer wall;
    wall.start();
    process.start(program, {});
    process.waitForFinished(30'000);
    Start measured;
    measured.wallMs = double(wall.nsecsElapsed()) / 1e6;
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        if (line.startsWith("exposed "))
            measured.exposedMs = line.mid(8).toDouble();
    }
    return measured;
}

void BM_StartAgainstBareWindow(benchmark::State& state)
{
    double bare = 0, quorvel = 0, exposed = 0;
    double bestBare = 1e9, bestQuorvel = 1e9;
    for (auto _ : state) {
        const Start plain = runOnce(QString::fromUtf8(build_paths::bareWindow), ProgramProfile());
        // A returning user's start: an earlier, untimed start made the database and the settings.
        const ProgramProfile returning;
        state.PauseTiming();
        runOnce(QString::fromUtf8(build_paths::startProbe), returning);
        state.ResumeTiming();
        const Start program = runOnce(QString::fromUtf8(build_paths::startProbe), returning);
        bare += plain.wallMs;
        quorvel += program.wallMs;
        exposed += program.exposedMs;
        bestBare = std::min(bestBare, plain.wallMs);
        bestQuorvel = std::min(bestQuorvel, program.wallMs);
        state.SetIterationTime(program.wallMs / 1000);
    }
    const auto runs = double(state.iterations());
    state.counters["bare_ms"] = bare / runs;
    state.counters["quorvel_ms"] = quorvel / runs;
    state.counters["exposed_ms"] = exposed / runs;  // goal: < 100
    state.counters["ratio"] = quorvel / bare;        // goal: <= 1.5
    // The fastest of each: on a machine that others load, the runs least disturbed.
    state.counters["best_ratio"] = bestQuorvel / bestBare;
}
BENCHMARK(BM_StartAgainstBareWindow)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
