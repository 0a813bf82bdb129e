// The stroke database under load. Goals:
//  - storing one live stroke of 200 dots: median under 2 ms;
//  - storing 1,000 strokes x 100 dots in one batch: within 1.5x of a bare SQLite insert of the
//    same rows and blobs;
//  - the unsynchronised query with 100 unsynchronised strokes: under 5 ms;
//  - the tap lookup on a page of 2,000 strokes: under 2 ms;
//  - the next stroke number: the same on an empty, a small and the large database.
// The large database (100,000 strokes x 100 dots, 2 accounts, 500 pages) is generated once per
// run in a temp folder and removed at the end.
#include "BenchDatabase.h"

#include "platform/UserDefaults.h"
#include "store/DBFunctionForPenData.h"
#include "store/DBFunctionForQuorvel.h"
#include "store/db/DefaultDatabase.h"
#include "store/records/DotBlob.h"
#include "store/QuorvelDatabase.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace {

using namespace quorvel;
using namespace quorvel::store;

constexpr const char* kAccountA = "a@example.com";
constexpr const char* kAccountB = "b@example.com";
constexpr const char* kWriter = "writer@example.com";  // the writing benchmarks keep out of A and B
// The one page of account A that holds 2,000 linked strokes; the tap lookup queries it.
constexpr const char* kHotPage = "3_27_601_1";
// Stored as ombrithJsonStr on linked strokes; unlinked strokes get an empty string.
constexpr const char* kLink = R"({"cmd":"audio","uid":"00000000-0000-0000-0000-000000000000","type":"audio",)"
                              R"("fileName":"1700000000000_123456789012.m4a","playTimeMs":"12345"})";

// The seed sets a stroke's place and times; for example, seed 1234 gives left 234 + 10 = 244, top
// 1234 / 500 % 700 + 10 = 12, and a start of 1700000000000 + 1,234,000 ms.
StrokeEntry makeStroke(int seed, int dots, std::string note, bool linked, bool synchronised)
{
    StrokeEntry entry;
    entry.mac = "9c:7b:d2:01:02:03";
    entry.noteInfo = std::move(note);
    const float left = float(seed % 500) + 10;
    const float top = float(seed / 500 % 700) + 10;
    entry.dots.reserve(dots);
    // Dots stay within 39 * 0.7 = 27.3 right of left and 29 * 0.9 = 26.1 below top, so each stroke
    // covers a small box at its seed's place.
    for (int i = 0; i < dots; ++i)
        entry.dots.emplace_back(i % 20, 90, 90, 0.5f + float(i % 7) / 10, left + float(i % 40) * 0.7f,
                                top + float(i / 2 % 30) * 0.9f, 0.0f);
    entry.dotContainerRectStr = cropDotContainerRect(entry.dots);
    entry.ombrithJsonStr = linked ? kLink : "";
    entry.startTimeMilliSec = std::to_string(1700000000000LL + seed * 1000LL);
    entry.endTimeMilliSec = std::to_string(1700000000000LL + seed * 1000LL + 850);
    entry.isSynchronized = synchronised;
    return entry;
}

using bench::BenchDatabase;

// 100,000 strokes x 100 dots: the hot page of A holds 2,000 linked strokes; 98,000 more lie on
// 499 pages of A and B, one in ten linked; 100 strokes of A spread over the file are unsynchronised.
const BenchDatabase& large()
{
    // The static builds the database once, on the first call, and keeps it for the whole run;
    // later calls only run use().
    static const BenchDatabase database = [] {
        const auto started = std::chrono::steady_clock::now();
        BenchDatabase made("large");
        constexpr int kStrokes = 100000;
        constexpr int kBatch = 1000;
        // 100 batches of 1,000. Even batch indexes are written for A and odd ones for B, because
        // signIn sets the account that addStrokesToDB writes for.
        for (int first = 0; first < kStrokes; first += kBatch) {
            const bool accountA = first / kBatch % 2 == 0;
            made.signIn(accountA ? kAccountA : kAccountB);
            std::vector<StrokeEntry> batch;
            batch.reserve(kBatch);
            for (int n = first; n < first + kBatch; ++n) {
                // Only A's batches below 4,000, strokes 0 to 999 and 2000 to 2999, qualify, which
                // gives the hot page its 2,000 strokes.
                const bool hot = accountA && n < 4 * kBatch;
                // The other strokes spread over pages 2 to 500, which is 499 pages.
                const std::string page = hot ? kHotPage : "3_27_601_" + std::to_string(2 + n % 499);
                // Two values of n per batch satisfy this (for example 5 and 505), and A has 50
                // batches, so exactly 100 unsynchronised strokes.
                const bool unsynchronised = accountA && n % 500 == 5;
                batch.push_back(makeStroke(n, 100, page, hot || n % 10 == 0, !unsynchronised));
            }
            addStrokesToDB(std::move(batch));
        }
        const auto seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::fprintf(stderr, "large database: %d strokes, %.0f MB, built in %.1f s\n", kStrokes,
                     double(std::filesystem::file_size(made.file())) / 1e6, seconds);
        return made;
    }();
    // Switches the default database back to this file in case takesTheNextStrokeNumber left it on
    // the empty or small one.
    database.use();
    return database;
}

void storesOneLiveStrokeOf200Dots(benchmark::State& state)
{
    // Writing as kWriter keeps A's and B's stroke counts as built, because the read benchmarks
    // depend on them.
    large().signIn(kWriter);
    const StrokeEntry stroke = makeStroke(7, 200, "9_9_9_9", false, false);
    for (auto _ : state) {
        // The copy is taken outside the timing, because addStrokeToDB consumes the entry it is
        // given.
        state.PauseTiming();
        StrokeEntry copy = stroke;
        state.ResumeTiming();
        if (!addStrokeToDB(std::move(copy)))
            state.SkipWithError("the write failed");
    }
}
// Five repetitions with only the aggregates reported give the median that the goal is stated in.
BENCHMARK(storesOneLiveStrokeOf200Dots)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

std::vector<StrokeEntry> thousandStrokes()
{
    std::vector<StrokeEntry> batch;
    for (int n = 0; n < 1000; ++n)
        batch.push_back(makeStroke(n, 100, "8_8_8_" + std::to_string(n % 50), n % 10 == 0, true));
    return batch;
}

void stores1000StrokesOf100DotsInOneBatch(benchmark::State& state)
{
    large().signIn(kWriter);
    const auto batch = thousandStrokes();
    for (auto _ : state) {
        state.PauseTiming();
        auto copy = batch;
        state.ResumeTiming();
        if (!addStrokesToDB(std::move(copy)))
            state.SkipWithError("the write failed");
    }
}
BENCHMARK(stores1000StrokesOf100DotsInOneBatch)->Unit(benchmark::kMillisecond);

// The floor: the same rows with their blobs already packed, through one prepared statement.
void bareSqliteInsertOf1000StrokesOf100Dots(benchmark::State& state)
{
    const auto path = large().file();
    sqlite3* connection = nullptr;
    // This is a second connection to the store's own file, so the busy timeout waits up to 10 s
    // rather than failing if the store holds the lock.
    sqlite3_open(path.c_str(), &connection);
    sqlite3_busy_timeout(connection, 10000);
    // NORMAL keeps the floor from syncing more often than the store's plain commit does.
    sqlite3_exec(connection, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    const auto batch = thousandStrokes();
    std::vector<std::vector<std::uint8_t>> blobs;
    std::vector<std::string> writingTimes;
    // Packing dots and writing-time text happens before the loop, so the timed part is SQLite work
    // alone.
    for (const auto& entry : batch) {
        blobs.push_back(packDots(entry.dots));
        writingTimes.push_back(writingTimeText(entry.startTimeMilliSec, entry.endTimeMilliSec));
    }
    sqlite3_stmt* last = nullptr;
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(connection, "SELECT dataNumber FROM ExtensionStrokeData ORDER BY dataNumber DESC LIMIT 1", -1,
                       &last, nullptr);
    sqlite3_prepare_v2(connection,
                       "INSERT INTO ExtensionStrokeData (dataNumber, account, mac, noteInfo, ombrithJsonStr,"
                       " dotContainerRectStr, startTimeMilliSec, writingTime, endTimeMilliSec, penTipColor,"
                       " isSynchronized, dotInfo) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                       -1, &insert, nullptr);
    auto text = [](sqlite3_stmt* statement, int index, const std::string& value) {
        sqlite3_bind_text(statement, index, value.c_str(), int(value.size()), SQLITE_STATIC);
    };
    for (auto _ : state) {
        sqlite3_exec(connection, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // The next number is one above the highest dataNumber, read inside the immediate
        // transaction; on an empty table it is 0.
        sqlite3_int64 next = sqlite3_step(last) == SQLITE_ROW ? sqlite3_column_int64(last, 0) + 1 : 0;
        sqlite3_reset(last);
        for (std::size_t k = 0; k < batch.size(); ++k) {
            const auto& entry = batch[k];
            sqlite3_bind_int64(insert, 1, next++);
            text(insert, 2, kWriter);
            text(insert, 3, entry.mac);
            text(insert, 4, entry.noteInfo);
            text(insert, 5, entry.ombrithJsonStr);
            text(insert, 6, entry.dotContainerRectStr);
            text(insert, 7, entry.startTimeMilliSec);
            text(insert, 8, writingTimes[k]);
            text(insert, 9, entry.endTimeMilliSec);
            sqlite3_bind_int64(insert, 10, entry.penTipColor);
            sqlite3_bind_int(insert, 11, entry.isSynchronized);
            sqlite3_bind_blob(insert, 12, blobs[k].data(), int(blobs[k].size()), SQLITE_STATIC);
            // A failed row marks the run skipped, but the loop still finishes the batch and
            // commits.
            if (sqlite3_step(insert) != SQLITE_DONE)
                state.SkipWithError(sqlite3_errmsg(connection));
            sqlite3_reset(insert);
        }
        // One commit covers all 1,000 rows, matching the single batch of the store benchmark.
        sqlite3_exec(connection, "COMMIT", nullptr, nullptr, nullptr);
    }
    // Statements are finalised before the connection is closed.
    sqlite3_finalize(last);
    sqlite3_finalize(insert);
    sqlite3_close(connection);
}
BENCHMARK(bareSqliteInsertOf1000StrokesOf100Dots)->Unit(benchmark::kMillisecond);

void readsTheHundredUnsynchronisedStrokesOfAnAccount(benchmark::State& state)
{
    large();
    std::size_t strokes = 0;
    for (auto _ : state) {
        strokes = 0;
        // Counting what forEach hands over produces the strokes counter, which should read 100 for
        // A.
        getUnsynchronizedStrokes(kAccountA).forEach([&](ExtensionStrokeData&& stroke) {
            benchmark::DoNotOptimize(stroke.dotInfo.data());
            ++strokes;
        });
    }
    state.counters["strokes"] = double(strokes);
}
BENCHMARK(readsTheHundredUnsynchronisedStrokesOfAnAccount)->Unit(benchmark::kMicrosecond);

void looksUpATapOnAPageOf2000LinkedStrokes(benchmark::State& state)
{
    large();
    for (auto _ : state)
        benchmark::DoNotOptimize(getPlayInfoFromExtensionDB(kAccountA, kHotPage, 250.5, 30.5));
}
BENCHMARK(looksUpATapOnAPageOf2000LinkedStrokes)->Unit(benchmark::kMicrosecond);

void takesTheNextStrokeNumber(benchmark::State& state)
{
    // Both databases are built once per run; small holds 1,000 of kWriter's strokes.
    static const BenchDatabase empty("empty");
    static const BenchDatabase small = [] {
        BenchDatabase made("small");
        made.signIn(kWriter);
        std::vector<StrokeEntry> batch;
        for (int n = 0; n < 1000; ++n)
            batch.push_back(makeStroke(n, 100, "1_1_1_1", false, true));
        addStrokesToDB(std::move(batch));
        return made;
    }();
    const BenchDatabase* databases[] = {&empty, &small, &large()};
    // The argument picks which database becomes the default: 0 empty, 1 small, 2 large.
    databases[state.range(0)]->use();
    for (auto _ : state)
        benchmark::DoNotOptimize(ExtensionStrokeData::incrementID());
    state.SetLabel(state.range(0) == 0 ? "empty" : state.range(0) == 1 ? "1,000 strokes" : "100,000+ strokes");
}
BENCHMARK(takesTheNextStrokeNumber)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kNanosecond);

} // namespace

BENCHMARK_MAIN();
