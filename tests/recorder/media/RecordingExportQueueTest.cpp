/*
 * Runs RecordingExportQueue over the real M4aExporter with a main queue the test pumps by hand.
 * Jobs run in order on a worker thread, and their callbacks are posted to the main queue, so
 * nothing is seen until the test pumps it. A queue destroyed before the pump drops its pending
 * results. The cancel test races a second thread against each export and accepts only a complete
 * file or none.
 */
#include "recorder/media/RecordingExportQueue.h"

#include "fakes/DeviceWavWriter.h"
#include "platform/MainQueue.h"
#include "recorder/media/M4aExporter.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace fs = std::filesystem;
using namespace quorvel;
using namespace quorvel::recorder;
using Status = ExportResult::Status;

namespace {

class ExportQueue : public ::testing::Test {
protected:
    ExportQueue()
    {
        fakes::DeviceWavWriter wav;
        wav.seconds = 2.0;
        wav.flag = 0xFF;
        // readHeader is expected to return this code as the header's session code.
        wav.code = 12345;
        wav.noiseLevel = 0.05;
        EXPECT_TRUE(wav.write(source));
    }

    template <typename Predicate>
    void pumpUntil(Predicate done)
    {
        // Pumps the main queue until the predicate holds, yielding when nothing ran so the worker
        // can post its result.
        while (!done()) {
            if (main.pump() == 0)
                std::this_thread::yield();
        }
    }

    std::vector<std::string> folder() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    platform::ManualMainQueue main;
    store::test::TempDir dir;
    fs::path source = dir.path() / "r.wav";
    M4aExporter exporter;
};

} // namespace

TEST_F(ExportQueue, RunsJobsInOrderOnTheWorkerAndHandsResultsToTheMainThread)
{
    RecordingExportQueue queue(exporter);
    std::vector<std::string> seen;
    const auto mainThread = std::this_thread::get_id();
    queue.readHeader(source, [&](RecordingHeader header) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        seen.push_back("header " + header.sessionCode);
    });
    // Probing the same 2 s source twice sums to 4 s, which std::to_string prints as 4.000000.
    queue.probeDuration({source, source}, [&](DurationProbe probe) { seen.push_back(std::to_string(*probe.seconds)); });
    queue.exportM4a({source}, dir.path() / "a.m4a", std::make_shared<ExportControl>(),
                    [&](ExportResult result) { seen.push_back(result.status == Status::completed ? "done" : "failed"); });
    queue.waitUntilIdle();
    // waitUntilIdle waits only for the worker; the callbacks stay queued until the main queue is
    // pumped.
    EXPECT_TRUE(seen.empty());
    main.pump();
    EXPECT_EQ(seen, (std::vector<std::string>{"header 12345", "4.000000", "done"}));
}

TEST_F(ExportQueue, ResultsArrivingAfterTheQueueIsGoneAreDropped)
{
    bool called = false;
    {
        RecordingExportQueue queue(exporter);
        queue.readHeader(source, [&](RecordingHeader) { called = true; });
        queue.waitUntilIdle();
    }
    // The queue is already gone, so its posted callback must not run.
    main.pump();
    EXPECT_FALSE(called);
}

// Cancels from another thread at random moments of an export: either the whole file is in place
// and the export says so, or there is no file at all, and never a temporary.
TEST_F(ExportQueue, ACancelAtAnyMomentLeavesTheWholeFileOrNothing)
{
    using Clock = std::chrono::steady_clock;
    store::test::writeFile(dir.path() / "keep.m4a", "kept");
    RecordingExportQueue queue(exporter);
    // The seed is fixed so that the sequence of cancel shares repeats from run to run.
    std::mt19937 random(20261213);
    Clock::duration whole{};
    int completed = 0;
    for (int round = 0; round < 16; ++round) {
        const fs::path output = dir.path() / ("out" + std::to_string(round) + ".m4a");
        auto control = std::make_shared<ExportControl>();
        std::optional<ExportResult> result;
        const auto started = Clock::now();
        queue.exportM4a({source}, output, control, [&](ExportResult done) { result = done; });
        // The first round runs whole and times it; the second cancels at once, so that a slow first
        // round on a busy machine cannot make every cancel late; the others cancel anywhere within
        // 120 % of the first round's time.
        const double share = round == 1 ? 0.0 : std::uniform_real_distribution<double>(0, 1.2)(random);
        // In round 0 the canceller waits half the largest duration, which is effectively never,
        // and cancels only once the result is in. Later rounds use the first round's time, e.g.
        // whole = 400 ms and share 0.6 cancel 240 ms after the start.
        const auto cancelAt = started
            + (round == 0 ? Clock::duration::max() / 2
                          : std::chrono::duration_cast<Clock::duration>(whole * share));
        std::atomic<bool> finished{false};
        std::thread canceller([&] {
            while (!finished && Clock::now() < cancelAt)
                std::this_thread::yield();
            control->cancel();
        });
        pumpUntil([&] { return result.has_value(); });
        // Set only once the result has arrived, so the canceller's late cancel cannot change this
        // round.
        finished = true;
        canceller.join();
        if (round == 0)
            whole = Clock::now() - started;
        completed += result->status == Status::completed;
        // A completed result must mean the file exists, and a cancelled one that it does not; a
        // failure is not allowed at all.
        EXPECT_EQ(fs::exists(output), result->status == Status::completed) << round;
        EXPECT_NE(result->status, Status::failed) << result->failure.message;
    }
    // Round 0 runs whole and round 1 cancels at once, so both outcomes are expected among the 16
    // rounds.
    EXPECT_GE(completed, 1);
    EXPECT_LT(completed, 16);
    for (const std::string& name : folder())
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    // The unrelated file in the same folder must be left untouched by every cancelled export.
    std::ifstream kept(dir.path() / "keep.m4a");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "kept");
}
