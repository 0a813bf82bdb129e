// A firmware download onto the device: 50 MiB streamed from a server on loopback into the device's
// folder. Goal: the resident memory peaks less than 4 MiB above what it was before the download,
// whatever the file's size (the body goes to the file piece by piece). Qt's buffers come from malloc,
// so the peak is the kernel's, not the operator new counter's; the loopback server is counted too.
#include "fakes/FakeHttpServer.h"
#include "fakes/RunEventsUntil.h"
#include "fakes/ScriptedAlerts.h"
#include "pen/ResidentMemory.h"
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

bool download(recorder::FirmwareDownloads& downloads, const QUrl& url, const fs::path& root, qint64 size)
{
    downloads.downloadTavoFirmware(url, root, size);
    const bool ended = fakes::runEventsUntil([&] { return downloads.running() == 0; });
    std::error_code error;
    const bool whole = fs::file_size(root / "fw.bin", error) == std::uintmax_t(size);
    fs::remove(root / "fw.bin", error);
    return ended && whole;
}

void BM_FirmwareDownload(benchmark::State& state)
{
    qint64 pieces = 16;  // a warm-up of 1 MiB first
    fakes::FakeHttpServer server;
    server.route("GET", "/resource/fw20/fw.bin", [&pieces](const fakes::FakeHttpRequest&) {
        return fakes::FakeHttpResponse::streaming({QByteArray(kPiece, 'F'), pieces});
    });
    const QUrl url = server.url(QStringLiteral("/resource/fw20/fw.bin"));
    QNetworkAccessManager network;
    fakes::ScriptedAlerts alerts;
    recorder::FirmwareDownloads downloads(network, alerts);
    char pattern[] = "/tmp/quorvel-firmware-bench-XXXXXX";
    const fs::path root = ::mkdtemp(pattern);
    if (!download(downloads, url, root, kPiece * pieces))
        state.SkipWithError("the warm-up download failed");
    pieces = kPieces;
    long growthKiB = 0;
    for (auto _ : state) {
        bench::resetPeakResident();
        const long before = bench::residentKiB("VmRSS:");
        if (!download(downloads, url, root, kPiece * kPieces))
            state.SkipWithError("the file did not land whole");
        growthKiB = std::max(growthKiB, bench::residentKiB("VmHWM:") - before);
    }
    fs::remove_all(root);
    state.counters["peak_growth_MiB"] = static_cast<double>(growthKiB) / 1024.0;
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
