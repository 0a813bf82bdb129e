// The program's start on an empty profile, offscreen. Goals:
//  - from the program's entry (the application object) to the main window exposed: under 300 ms;
//  - the whole start, process start to exit, within 3x of a bare QApplication + QMainWindow program
//    measured in the same run.
// Each run gets fresh XDG folders, so every start is a first launch with a new database.
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

namespace {

struct Start {
    double wallMs = 0;
    double exposedMs = 0;
};

Start runOnce(const QString& program)
{
    QTemporaryDir profile;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* folder : {"config", "data", "cache", "runtime"})
        QDir(profile.path()).mkpath(QString::fromLatin1(folder));
    ::chmod(profile.filePath(QStringLiteral("runtime")).toLocal8Bit().constData(), 0700);
    // The start asks the maker's services; here they are a loopback port where nothing answers.
    QDir(profile.filePath(QStringLiteral("config"))).mkpath(QStringLiteral("Quorvel"));
    QFile services(profile.filePath(QStringLiteral("config/Quorvel/services.json")));
    if (services.open(QIODevice::WriteOnly))
        services.write(R"({"accountServiceAddress": "http://127.0.0.1:9", "noteServerAddress": "http://127.0.0.1:9",
                           "commonStorageAddress": "http://127.0.0.1:9", "firmwareServerAddress": "http://127.0.0.1:9"})");
    environment.insert(QStringLiteral("HOME"), profile.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), profile.filePath(QStringLiteral("config")));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), profile.filePath(QStringLiteral("data")));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), profile.filePath(QStringLiteral("cache")));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), profile.filePath(QStringLiteral("runtime")));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    QProcess process;
    process.setProcessEnvironment(environment);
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
    for (auto _ : state) {
        const Start plain = runOnce(QStringLiteral(QUORVEL_BARE_WINDOW));
        const Start program = runOnce(QStringLiteral(QUORVEL_START_PROBE));
        bare += plain.wallMs;
        quorvel += program.wallMs;
        exposed += program.exposedMs;
        state.SetIterationTime(program.wallMs / 1000);
    }
    const auto runs = double(state.iterations());
    state.counters["bare_ms"] = bare / runs;
    state.counters["quorvel_ms"] = quorvel / runs;
    state.counters["exposed_ms"] = exposed / runs;  // goal: < 300
    state.counters["ratio"] = quorvel / bare;        // goal: <= 3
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
