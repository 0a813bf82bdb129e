/*
 * Drives the save step of an import over a session filled with offline strokes, dot files and one
 * recording, against a stroke writer that records each batch it is handed. The step works in the
 * background and posts to a manual main queue, so each test starts the save and then settles by
 * waiting for the step to go idle and pumping the queue until neither has work left. The checks
 * cover the entries built from strokes and dots, batching per note, the counts of failed, skipped
 * and already held strokes, and a cancel during a write that ends the step without completing it.
 */
#include "recorder/import/SaveStep.h"

#include "ImportFakes.h"
#include "bridge/LinkCommands.h"
#include "fakes/TraceCapture.h"
#include "platform/MainQueue.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

using namespace quorvel;
using namespace quorvel::recorder;
using namespace quorvel::recorder::test;
using quorvel::bridge::OmbrithJson::AudioCMD;

namespace {

// Keeps what it is asked to store, a batch at a time; can hold the writer at one batch until released,
// refuse one, or answer that the account holds a batch's first stroke already. Answers which strokes it
// holds by their start times, or that it cannot tell.
class RecordingWriter final : public StrokeWriter {
public:
    // Each call is numbered by how many batches came before it, so holdAt, failAt and heldAt each
    // pick a batch by its place in the order. A batch is recorded even when it is then refused.
    store::NewStrokesResult addStrokesToDB(const std::string& account, std::vector<store::StrokeEntry> batch,
                                           bool last) override
    {
        std::unique_lock lock(mutex_);
        const int index = static_cast<int>(sizes_.size());
        // Tells a waiting test that the writer is inside this batch, then blocks until release(),
        // with the mutex let go by the wait, so the test can cancel meanwhile.
        if (index == holdAt) {
            holding_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return released_; });
        }
        accounts_.push_back(account);
        sizes_.push_back(batch.size());
        lasts_.push_back(last);
        for (auto& entry : batch)
            entries_.push_back(std::move(entry));
        // A default-built result stands for a failed write, and the step counts the whole batch as
        // failed.
        if (index == failAt)
            return {};
        // With heldAt, one stroke of that batch is reported as already held and the rest as new.
        const std::size_t held = index == heldAt ? 1 : 0;
        return {true, batch.size() - held, held};
    }
    std::optional<std::size_t> countHeldStrokes(const std::string&,
                                                std::span<const store::StrokeEntry> entries) override
    {
        // Stands for a store that cannot answer; the step then counts every looked-up stroke as
        // skipped.
        if (!answersHeld)
            return std::nullopt;
        return static_cast<std::size_t>(std::ranges::count_if(
            entries, [&](const store::StrokeEntry& entry) { return heldStarts.contains(entry.startTimeMilliSec); }));
    }
    void waitUntilHolding()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return holding_; });
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    std::vector<store::StrokeEntry> entries() const
    {
        std::lock_guard lock(mutex_);
        return entries_;
    }
    std::vector<bool> lasts() const
    {
        std::lock_guard lock(mutex_);
        return lasts_;
    }
    std::vector<std::size_t> sizes() const
    {
        std::lock_guard lock(mutex_);
        return sizes_;
    }

    // These are batch indexes for holding, refusing and reporting one held stroke; -1 matches no
    // batch.
    int holdAt = -1;
    int failAt = -1;
    int heldAt = -1;
    std::set<std::string> heldStarts;
    bool answersHeld = true;

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<store::StrokeEntry> entries_;
    std::vector<bool> lasts_;
    std::vector<std::size_t> sizes_;
    std::vector<std::string> accounts_;
    bool holding_ = false;
    bool released_ = false;
};

// Builds one stroke of a note: downTime is its start in milliseconds as text, and dotOffset and
// dotCount pick its span of the note's dot file.
OfflineStrokeData stroke(const std::string& downTime, int dotOffset, int dotCount)
{
    return {"3_27_7_1", "010203040506", downTime, "500", 0xFFFF0000u, dotOffset, dotCount};
}

class Save : public ::testing::Test {
protected:
    // One note of three strokes over four dots. The first two strokes take two dots each, and the
    // third takes none, so it is skipped. The second starts at 1, long before the recording, so it
    // links to none.
    Save()
    {
        session->taskTotalCount = 1;
        session->isTavoDataTransferFinished = true;  // as the completion check leaves it
        session->offlineStrokeDataDict["3_27_7_010203040506"] = {stroke("1618846246000", 0, 2), stroke("1", 2, 2),
                                                                 stroke("1618846246500", 4, 0)};
        OfflineDotFile dots;
        // The four dots lie at x 10 to 13, all at y 20.
        for (int i = 0; i < 4; ++i)
            dots.dots.push_back({1.0f, 10.0f + i, 20.0f, 0.0f, 5, 1, 2});
        session->offlineDotDataDict["3_27_7_010203040506"] = dots;
        // The recording starts at 1618846245123, and the first stroke, 877 later, falls inside it.
        session->audioFileDataArray = {{"1618846245123_000000000001.m4a", "1618846245123", "2000"}};
    }

    // Background work may post to the main queue, and what the queue runs may start more
    // background work, so the two are drained in turn until a pump finds nothing to run.
    void settle()
    {
        do
            step.waitUntilIdle();
        while (main.pump() > 0);
    }

    platform::ManualMainQueue main;
    fakes::TraceCapture traces;
    std::atomic<bool> processing{true};
    RecordingDisplay display;
    CountingSteps steps;
    std::shared_ptr<ImportSession> session = ImportSession::create(processing, display, steps);
    RecordingWriter writer;
    SaveStep step{session, writer, "a@example.com"};
};

} // namespace

TEST_F(Save, StoresEachStrokeBlackUnsynchronisedAndLinkedToItsRecording)
{
    step.offlineStorkeAndDotDataSynchronization();
    settle();
    EXPECT_EQ(display.status, "Tavo_data_synchronize");

    const auto entries = writer.entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].account, "a@example.com");
    EXPECT_EQ(entries[0].penTipColor, store::kStrokeColorOpaqueBlack);
    EXPECT_FALSE(entries[0].isSynchronized);
    EXPECT_EQ(entries[0].startTimeMilliSec, "1618846246000");
    EXPECT_EQ(entries[0].endTimeMilliSec, "1618846246500");
    ASSERT_EQ(entries[0].dots.size(), 2u);
    EXPECT_EQ(entries[0].dots[1].x, 11.0f);
    EXPECT_EQ(entries[0].dots[1].nTimeDelta, 5);
    // The rectangle bounds the stroke's two dots, x 10 to 11 at y 20, widened by half a unit on
    // each side: origin (9.5, 19.5), size 2 by 1.
    EXPECT_EQ(entries[0].dotContainerRectStr, "{{9.5, 19.5}, {2, 1}}");
    // 877 is the stroke's start less the recording's start: 1618846246000 − 1618846245123.
    EXPECT_EQ(AudioCMD::decode(entries[0].ombrithJsonStr),
              (AudioCMD{"audio", "1618846246000", "audio", "1618846245123_000000000001.m4a", "877"}));
    EXPECT_EQ(entries[1].ombrithJsonStr, "");  // written outside every recording
    EXPECT_EQ(writer.sizes(), (std::vector<std::size_t>{2}));  // one note, one transaction
    EXPECT_EQ(writer.lasts(), (std::vector<bool>{true}));

    // The stroke without dots is skipped and counted; the step counts itself and completes.
    EXPECT_EQ(session->skippedStrokeCount, 1);
    EXPECT_EQ(session->fileFinishedCount, 1);
    EXPECT_EQ(display.progress, "100 %");
    EXPECT_TRUE(session->offlineStrokeDataDict.empty());
    main.pump();
    EXPECT_EQ(steps.completions, 1);
}

TEST_F(Save, AFailedWriteIsCountedAndTheStepStillEnds)
{
    // Refuses the first and only batch.
    writer.failAt = 0;
    step.offlineStorkeAndDotDataSynchronization();
    settle();
    EXPECT_EQ(session->failedStrokeCount, 2);  // the whole batch
    EXPECT_TRUE(session->storedPenDataKeys.empty());
    EXPECT_EQ(session->fileFinishedCount, 1);
}

TEST_F(Save, NotesAreStoredABatchEachAndWhatTheAccountHeldIsCounted)
{
    const std::string large = "3_27_8_010203040506";
    const std::string small = "3_27_9_010203040506";
    const std::string dotless = "3_27_10_010203040506";
    // One stroke more than a batch holds, so the large note takes two batches.
    const int many = static_cast<int>(SaveStep::kStrokesPerBatch) + 1;
    for (int k = 0; k < many; ++k)
        session->offlineStrokeDataDict[large].push_back(stroke(std::to_string(1000 + k), 0, 1));
    session->offlineDotDataDict[large] = session->offlineDotDataDict["3_27_7_010203040506"];
    session->offlineStrokeDataDict[small] = {stroke("1000", 1, 1)};
    session->offlineDotDataDict[small] = session->offlineDotDataDict["3_27_7_010203040506"];
    session->offlineStrokeDataDict[dotless] = {stroke("1000", 0, 1)};
    // By the order checked below, batch index 3 is the fourth one written, which is the small
    // note's.
    writer.heldAt = 3;  // the small note's one stroke is stored already

    step.offlineStorkeAndDotDataSynchronization();
    settle();
    // Keys in map order: "3_27_10_" (no dots: nothing to write), "3_27_7_", "3_27_8_" (in two), "3_27_9_".
    EXPECT_EQ(writer.sizes(), (std::vector<std::size_t>{2, SaveStep::kStrokesPerBatch, 1, 1}));
    // Only the final batch of the whole save is marked last, not the last batch of each note.
    EXPECT_EQ(writer.lasts(), (std::vector<bool>{false, false, false, true}));
    EXPECT_EQ(session->alreadyStoredStrokeCount, 1);
    // The two skipped strokes are the first note's dotless stroke and the dotless note's one
    // stroke, which the writer, holding no start times, does not report as held.
    EXPECT_EQ(session->skippedStrokeCount, 2);
    EXPECT_EQ(session->failedStrokeCount, 0);
    EXPECT_EQ(session->storedPenDataKeys, (std::set<std::string>{"3_27_7_010203040506", large, small}));
    EXPECT_EQ(session->fileFinishedCount, 1);
}

TEST_F(Save, ACancelWhileABatchIsWrittenKeepsWhatIsStoredAndCompletesNothing)
{
    session->offlineStrokeDataDict["3_27_8_010203040506"] = {stroke("2", 0, 2)};
    session->offlineDotDataDict["3_27_8_010203040506"] = session->offlineDotDataDict["3_27_7_010203040506"];
    session->offlineStrokeDataDict["3_27_9_010203040506"] = {stroke("3", 0, 2)};
    session->offlineDotDataDict["3_27_9_010203040506"] = session->offlineDotDataDict["3_27_7_010203040506"];
    // Blocks inside the second batch, so the cancel lands while a write is under way.
    writer.holdAt = 1;
    step.offlineStorkeAndDotDataSynchronization();
    writer.waitUntilHolding();
    // The cancel comes before the release, so the step sees it as soon as the batch in hand is
    // done.
    session->cancel();
    writer.release();
    settle();
    EXPECT_EQ(writer.sizes().size(), 2u);  // the batch in hand is finished, none after it
    EXPECT_EQ(session->fileFinishedCount, 0);
    EXPECT_EQ(steps.completions, 0);
}

TEST_F(Save, StrokesWithoutDotsAreLookedUpAndTheirNoteCountsAsStoredWhenAllAreHeld)
{
    // A stroke file whose dot file went in an earlier import's wipe.
    const std::string bare = "3_27_11_010203040506";
    // Each case gives the start times the store holds, whether it can answer at all, and the
    // counts and stored note expected.
    struct Case {
        const char* name;
        std::set<std::string> held;
        bool answers;
        int alreadyStored;
        int skipped;
        bool noteStored;
    };
    const Case cases[] = {
        {"all held", {"2000", "2001"}, true, 2, 0, true},
        {"one not held", {"2000"}, true, 1, 1, false},
        {"the store cannot tell", {"2000", "2001"}, false, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto session = ImportSession::create(processing, display, steps);
        session->taskTotalCount = 1;
        session->isTavoDataTransferFinished = true;
        // Two strokes in the session with no dot file for their note.
        session->offlineStrokeDataDict[bare] = {stroke("2000", 0, 3), stroke("2001", 3, 3)};
        RecordingWriter writer;
        writer.heldStarts = c.held;
        writer.answersHeld = c.answers;
        SaveStep step{session, writer, "a@example.com"};
        step.offlineStorkeAndDotDataSynchronization();
        do
            step.waitUntilIdle();
        while (main.pump() > 0);

        EXPECT_TRUE(writer.entries().empty());  // a stroke without dots is never stored
        EXPECT_EQ(session->alreadyStoredStrokeCount, c.alreadyStored);
        EXPECT_EQ(session->skippedStrokeCount, c.skipped);
        // The note counts as stored only when the store reports every one of its strokes as held.
        EXPECT_EQ(session->storedPenDataKeys.contains(bare), c.noteStored);
        EXPECT_EQ(session->fileFinishedCount, 1);
    }
}
