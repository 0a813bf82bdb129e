// What a durable commit costs where an acknowledgement follows it: the commit of a downloaded stroke
// page (500 strokes x 200 dots) before the ink store's read pointer moves, and the commit of a pen's
// stored-note chunk (40 strokes x 100 dots) before the pen is told Success. Each shape is stored
// alternately as a plain commit (WAL, synchronous NORMAL) and a durable one (FULL: the log synced),
// into a database file on the temp folder's disk; "ratio" is durable time over plain time. The time
// of an iteration is the durable commit's. Goal: reported, not bounded; the disk decides it. Measured
// here (a shared 8-core VM under load): the page 68 ms against 26 ms (2.6x), the chunk 7.8 ms against
// 1.7 ms (4.5x), about 3 % of the 260 ms in which the pen sends a full chunk.
#include "BenchDatabase.h"

#include "platform/UserDefaults.h"
#include "store/DBFunctionForPenData.h"
#include "store/DBFunctionForQuorvel.h"
#include "store/db/Database.h"
#include "store/db/DefaultDatabase.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using namespace quorvel;
using Clock = std::chrono::steady_clock;

std::vector<store::StrokeEntry> batch(std::int64_t& nextStart, int strokes, int dots)
{
    std::vector<store::StrokeEntry> entries;
    entries.reserve(static_cast<std::size_t>(strokes));
    for (int s = 0; s < strokes; ++s) {
        store::StrokeEntry entry;
        entry.mac = "9c:7b:d2:01:02:03";
        entry.noteInfo = "3_27_610_" + std::to_string(1 + s / 50);
        entry.dots.reserve(static_cast<std::size_t>(dots));
        for (int d = 0; d < dots; ++d)
            entry.dots.emplace_back(d % 9 + 1, 90, 90, 0.5f + float(d % 7) / 10, 100 + float(d) * 0.7f,
                                    200 + float(d % 30) * 0.9f, 0.0f);
        entry.dotContainerRectStr = store::cropDotContainerRect(entry.dots);
        entry.startTimeMilliSec = std::to_string(nextStart);
        entry.endTimeMilliSec = std::to_string(nextStart + 1500);
        nextStart += 2000;
        entries.push_back(std::move(entry));
    }
    return entries;
}

double commitSeconds(std::vector<store::StrokeEntry> entries, bool durable)
{
    store::Database* database = store::defaultDatabase();
    const auto start = Clock::now();
    bool committed = false;
    if (durable) {
        const store::Database::DurableCommits commits(*database);
        committed = store::addStrokesToDB(std::move(entries), store::StoredStroke::skip);
    } else {
        committed = store::addStrokesToDB(std::move(entries), store::StoredStroke::skip);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return committed ? seconds : -1;
}

void BM_DurableCommit(benchmark::State& state, int strokes, int dots)
{
    bench::BenchDatabase database("durable-" + std::to_string(strokes));
    database.signIn("durable@example.com");
    std::int64_t nextStart = 1718000000000;
    double plain = 0;
    double durable = 0;
    for (auto _ : state) {
        auto first = batch(nextStart, strokes, dots);
        auto second = batch(nextStart, strokes, dots);
        const double plainSeconds = commitSeconds(std::move(first), false);
        const double durableSeconds = commitSeconds(std::move(second), true);
        if (plainSeconds < 0 || durableSeconds < 0) {
            state.SkipWithError("a commit failed");
            return;
        }
        plain += plainSeconds;
        durable += durableSeconds;
        state.SetIterationTime(durableSeconds);
    }
    state.counters["plainMs"] = benchmark::Counter(plain * 1000 / double(state.iterations()));
    state.counters["durableMs"] = benchmark::Counter(durable * 1000 / double(state.iterations()));
    state.counters["ratio"] = benchmark::Counter(plain > 0 ? durable / plain : 0);
}

BENCHMARK_CAPTURE(BM_DurableCommit, downloadedPage, 500, 200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_CAPTURE(BM_DurableCommit, storedNoteChunk, 40, 100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(100);

} // namespace

BENCHMARK_MAIN();
