// A firmware download onto the device: 50 MiB streamed from a server on loopback into the device's
// folder. Goal: the heap grows by less than 4 MiB while it runs, whatever the file's size (the body
// goes to the file piece by piece).
#include "pen/AllocationCounter.h"

#include "fakes/FakeHttpServer.h"
#include "fakes/RunEventsUntil.h"
#include "platform/MainQueue.h"
#include "platform/QtMainDispatcher.h"
#include "recorder/panel/FirmwareDownloads.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QNetworkAccessManager>

#include <filesystem>

namespace fs = std::filesystem;
using namespace quorvel;

namespace {

constexpr qint64 kPiece = 64 * 1024;
constexpr qint64 kPieces = 800;  // 50 MiB

void BM_FirmwareDownload(benchmark::State& state)
{
    fakes::FakeHttpServer server;
    server.route("GET", "/resource/fw20/fw.bin", [](const fakes::FakeHttpRequest&) {
        return fakes::FakeHttpResponse::streaming({QByteArray(kPiece, 'F'), kPieces});
    });
    QNetworkAccessManager network;
    recorder::FirmwareDownloads downloads(network);
    char pattern[] = "/tmp/quorvel-firmware-bench-XXXXXX";
    const fs::path root = ::mkdtemp(pattern);
    double growthMiB = 0;
    for (auto _ : state) {
        const std::size_t before = bench::liveBytes();
        bench::resetPeakBytes();
        downloads.downloadTavoFirmware(server.url(QStringLiteral("/resource/fw20/fw.bin")), root, kPiece * kPieces);
        if (!fakes::runEventsUntil([&] { return downloads.running() == 0; }, 60'000))
            state.SkipWithError("the download did not end");
        growthMiB = std::max(growthMiB, double(bench::peakBytes() - before) / (1 << 20));
        state.PauseTiming();
        std::error_code error;
        if (fs::file_size(root / "fw.bin", error) != std::uintmax_t(kPiece * kPieces))
            state.SkipWithError("the file did not land whole");
        fs::remove(root / "fw.bin", error);
        state.ResumeTiming();
    }
    fs::remove_all(root);
    state.counters["peak_growth_MiB"] = growthMiB;
    state.SetBytesProcessed(state.iterations() * kPiece * kPieces);
}
BENCHMARK(BM_FirmwareDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    platform::installQtMainDispatcher();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
