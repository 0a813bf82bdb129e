// The stroke upload's page texts from the database. Goals, for 10,000 unsynchronised strokes of
// 200 dots on 20 pages (about 47 MB of page JSON):
//  - at least 100 MB/s of page JSON, walking the stored strokes, converting each as it comes and
//    writing each page's JSON;
//  - a peak heap of at most twice the JSON written.
#include "pen/AllocationCounter.h"
#include "store/BenchDatabase.h"

#include "platform/UserDefaults.h"
#include "store/DBFunctionForPenData.h"
#include "store/DBFunctionForQuorvel.h"
#include "sync/DefaultAbout.h"
#include "sync/StrokeConversion.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

namespace {

using namespace quorvel;

constexpr const char* kAccount = "maker@example.com";
constexpr int kStrokes = 10000;
constexpr int kDots = 200;
constexpr int kPages = 20;

store::StrokeEntry makeStroke(int seed)
{
    store::StrokeEntry entry;
    entry.mac = "9c7bd2010203";
    entry.noteInfo = "3_27_601_" + std::to_string(seed % kPages);  // pages interleave: all stay open to the end
    entry.dots.reserve(kDots);
    for (int i = 0; i < kDots; ++i)
        entry.dots.emplace_back(i % 20, 80 + i % 20, 90, 0.5f + float(i % 7) / 10, 10.0f + float(i % 40) * 0.7f,
                                10.0f + float(i / 2 % 30) * 0.9f, float(i % 360) / 2);
    entry.dotContainerRectStr = store::cropDotContainerRect(entry.dots);
    entry.startTimeMilliSec = std::to_string(1700000000000LL + seed * 1000LL);
    entry.endTimeMilliSec = std::to_string(1700000000000LL + seed * 1000LL + 850);
    return entry;
}

const bench::BenchDatabase& database()
{
    static const bench::BenchDatabase made = [] {
        const auto started = std::chrono::steady_clock::now();
        bench::BenchDatabase database("sync-pages");
        platform::UserDefaults::standard()->set("lastLoginAccount", std::string(kAccount));
        for (int first = 0; first < kStrokes; first += 1000) {
            std::vector<store::StrokeEntry> batch;
            for (int n = first; n < first + 1000; ++n)
                batch.push_back(makeStroke(n));
            store::addStrokesToDB(std::move(batch));
        }
        std::fprintf(stderr, "sync database: %d strokes of %d dots, built in %.1f s\n", kStrokes, kDots,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        return database;
    }();
    made.use();
    return made;
}

void writesPageJsonOfUnsynchronisedStrokes(benchmark::State& state)
{
    database();
    std::size_t written = 0;
    double peakRatio = 0;
    for (auto _ : state) {
        const std::size_t heldBefore = bench::liveBytes();
        bench::resetPeakBytes();
        std::size_t output = 0;
        {
            sync::StrokesInPage strokesInPage;
            sync::AudioFileInfoDict audioFiles;
            store::getUnsynchronizedStrokes(kAccount).forEach([&](store::ExtensionStrokeData&& data) {
                sync::makeStrokeForInkServer(data, strokesInPage, audioFiles);
            });
            for (auto page = strokesInPage.begin(); page != strokesInPage.end(); page = strokesInPage.erase(page)) {
                sync::InkServerData data;
                data.page.pageNumber = 1;
                data.page.strokes = std::move(page->second);
                data.page.about = sync::makeDefaultAbout();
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
