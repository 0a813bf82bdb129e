// The stroke upload's page texts from the database. Goals, for 10,000 unsynchronised strokes of
// 200 dots on 20 pages (about 47 MB of page JSON):
//  - at least 100 MB/s of page JSON, walking the stored strokes, converting each as it comes and
//    writing each page's JSON;
//  - a peak heap of at most twice the JSON written.
#include "pen/AllocationCounter.h"
#include "sync/SyncBenchStrokes.h"

#include "store/DBFunctionForQuorvel.h"
#include "sync/DefaultAbout.h"
#include "sync/StrokeConversion.h"

#include <benchmark/benchmark.h>

namespace {

using namespace quorvel;

using bench::kSyncAccount;

void writesPageJsonOfUnsynchronisedStrokes(benchmark::State& state)
{
    const bench::BenchDatabase& database = bench::syncBenchDatabase();
    std::size_t written = 0;
    double peakRatio = 0;
    for (auto _ : state) {
        const std::size_t heldBefore = bench::liveBytes();
        bench::resetPeakBytes();
        std::size_t output = 0;
        {
            sync::StrokesInPage strokesInPage;
            sync::AudioFileInfoDict audioFiles;
            store::getUnsynchronizedStrokes(kSyncAccount).forEach([&](store::ExtensionStrokeData&& data) {
                sync::makeStrokeForInkServer(data, strokesInPage, audioFiles, {});
            });
            for (auto page = strokesInPage.begin(); page != strokesInPage.end(); page = strokesInPage.erase(page)) {
                sync::InkServerData data;
                data.page.pageNumber = 1;
                data.page.strokes = std::move(page->second);
                data.page.about = sync::makeDefaultAbout(*database.defaults());
                const std::string text = data.jsonString();
                benchmark::DoNotOptimize(text.data());
                output += text.size();
            }
        }
        written += output;
        peakRatio = double(bench::peakBytes() - heldBefore) / double(output);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(written));
    state.counters["json_MB"] = double(written) / double(state.iterations()) / 1e6;
    state.counters["peak_heap_per_output"] = peakRatio;
}
BENCHMARK(writesPageJsonOfUnsynchronisedStrokes)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

} // namespace
