// Recordings to m4a. Goals: an hour of the device's 16 kHz mono 16-bit audio (a tone with noise, as
// speech is never a pure tone) converts at least 100 times faster than real time on one core; a
// one-minute export grows the peak memory of a fresh process by at most 8 MiB (the container index
// grows with the length; nothing else may).
//
// One iteration converts --recording-seconds=N of audio (60 by default, so the test run stays short;
// pass 3600 for the hour). The x_realtime counter is audio seconds per CPU second.
#include "fakes/DeviceWavWriter.h"
#include "pen/ResidentMemory.h"
#include "recorder/media/M4aExporter.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace quorvel;

namespace {

constexpr std::string_view peakFlag = "--measure-peak-memory";

// The measuring process works in its parent's folder.
fs::path sharedFolder;

fs::path benchFolder()
{
    static const fs::path folder = [] {
        if (!sharedFolder.empty())
            return sharedFolder;
        std::string pattern = (fs::temp_directory_path() / "quorvel-recorder-bench-XXXXXX").string();
        return fs::path(::mkdtemp(pattern.data()) ? pattern : fs::temp_directory_path().string());
    }();
    return folder;
}

fs::path deviceRecording(double seconds)
{
    const fs::path path = benchFolder() / (std::to_string(static_cast<long>(seconds)) + ".wav");
    if (!fs::exists(path)) {
        fakes::DeviceWavWriter wav;
        wav.seconds = seconds;
        wav.toneHz = 440;
        wav.toneLevel = 0.3;
        wav.noiseLevel = 0.1;
        wav.write(path);
    }
    return path;
}

bool exportOnce(const fs::path& source, const fs::path& output)
{
    fs::remove(output);
    recorder::M4aExporter exporter;
    recorder::ExportControl control;
    const bool done = exporter.exportM4a({source}, output, control).status == recorder::ExportResult::Status::completed;
    fs::remove(output);
    return done;
}

void BM_ExportRecordingToM4a(benchmark::State& state)
{
    const double seconds = static_cast<double>(state.range(0));
    const fs::path source = deviceRecording(seconds);
    for (auto _ : state)
        if (!exportOnce(source, benchFolder() / "out.m4a"))
            state.SkipWithError("export failed");
    state.counters["x_realtime"] = benchmark::Counter(seconds * static_cast<double>(state.iterations()),
                                                      benchmark::Counter::kIsRate);
}

// In a fresh process: warms the code up with a short export, resets the peak, then prints how far
// a one-minute export raises the peak above what was resident before it.
int measurePeakMemory()
{
    const fs::path source = deviceRecording(60);
    exportOnce(deviceRecording(0.5), benchFolder() / "warm.m4a");
    bench::resetPeakResident();
    const long before = bench::residentKiB("VmRSS:");
    if (!exportOnce(source, benchFolder() / "peak.m4a"))
        return 1;
    std::printf("%ld\n", bench::residentKiB("VmHWM:") - before);
    return 0;
}

// Runs this program again as the measuring process and reads its answer; -1 when it fails.
long runMeasuringProcess()
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        const std::string folder = benchFolder().string();
        ::execl("/proc/self/exe", "recorder_export_bench", peakFlag.data(), folder.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    std::string answer;
    char buffer[64];
    for (ssize_t got; (got = ::read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::strtol(answer.c_str(), nullptr, 10);
}

void BM_PeakMemoryOfAOneMinuteExport(benchmark::State& state)
{
    deviceRecording(60);
    deviceRecording(0.5);
    long growthKiB = -1;
    for (auto _ : state)
        growthKiB = runMeasuringProcess();
    if (growthKiB < 0)
        state.SkipWithError("the measuring process failed");
    state.counters["peak_growth_MiB"] = static_cast<double>(growthKiB) / 1024.0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && argv[1] == peakFlag) {
        sharedFolder = argv[2];
        return measurePeakMemory();
    }

    long seconds = 60;
    for (int i = 1; i < argc; ++i)
        if (std::string_view(argv[i]).starts_with("--recording-seconds="))
            seconds = std::strtol(argv[i] + 20, nullptr, 10);
    benchmark::RegisterBenchmark("BM_ExportRecordingToM4a", BM_ExportRecordingToM4a)
        ->Arg(seconds)
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_PeakMemoryOfAOneMinuteExport", BM_PeakMemoryOfAOneMinuteExport)
        ->Iterations(1)
        ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::error_code ignored;
    fs::remove_all(benchFolder(), ignored);
    return 0;
}
