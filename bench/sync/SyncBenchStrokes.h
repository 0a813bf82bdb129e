/*
 * Builds once per program a database holding the synchronisation benchmarks' stroke backlog, and
 * makes the strokes that fill it. syncBenchDatabase signs in as kSyncAccount, stores the strokes
 * in batches of 1000 through addStrokesToDB and prints the build time to stderr; every later call
 * returns the same database after calling use() on it. Each stroke is fixed by its seed alone.
 */
#pragma once

#include "store/BenchDatabase.h"

#include "platform/UserDefaults.h"
#include "store/DBFunctionForPenData.h"
#include "store/DBFunctionForQuorvel.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

// The synchronisation benchmarks' backlog: 10,000 unsynchronised strokes of 200 dots on 20 pages,
// written in turn so that every page stays open to the end.
namespace quorvel::bench {

inline constexpr const char* kSyncAccount = "maker@example.com";
inline constexpr int kSyncStrokes = 10000;
inline constexpr int kSyncDots = 200;
inline constexpr int kSyncPages = 20;

inline store::StrokeEntry syncBenchStroke(int seed)
{
    store::StrokeEntry entry;
    entry.mac = "9c7bd2010203";
    // Consecutive seeds go to the pages in turn: seeds 0, 20 and 40 land on "3_27_601_0", seed 19
    // on "3_27_601_19".
    entry.noteInfo = "3_27_601_" + std::to_string(seed % kSyncPages);
    entry.dots.reserve(kSyncDots);
    for (int i = 0; i < kSyncDots; ++i)
        entry.dots.emplace_back(i % 20, 80 + i % 20, 90, 0.5f + float(i % 7) / 10, 10.0f + float(i % 40) * 0.7f,
                                10.0f + float(i / 2 % 30) * 0.9f, float(i % 360) / 2);
    entry.dotContainerRectStr = store::cropDotContainerRect(entry.dots);
    // Start times step one second per seed and each stroke ends 850 ms later; seed 2 runs from
    // 1700000002000 to 1700000002850.
    entry.startTimeMilliSec = std::to_string(1700000000000LL + seed * 1000LL);
    entry.endTimeMilliSec = std::to_string(1700000000000LL + seed * 1000LL + 850);
    return entry;
}

// Made once per program, signed in as kSyncAccount.
inline const BenchDatabase& syncBenchDatabase()
{
    static const BenchDatabase made = [] {
        const auto started = std::chrono::steady_clock::now();
        BenchDatabase database("sync-strokes");
        database.signIn(kSyncAccount);
        // Ten batches of 1000 strokes; kSyncStrokes is a multiple of 1000, so the inner loop never
        // passes it.
        for (int first = 0; first < kSyncStrokes; first += 1000) {
            std::vector<store::StrokeEntry> batch;
            for (int n = first; n < first + 1000; ++n)
                batch.push_back(syncBenchStroke(n));
            store::addStrokesToDB(std::move(batch));
        }
        std::fprintf(stderr, "sync database: %d strokes of %d dots, built in %.1f s\n", kSyncStrokes, kSyncDots,
                     std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        return database;
    }();
    made.use();
    return made;
}

} // namespace quorvel::bench
