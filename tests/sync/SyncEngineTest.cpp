/*
 * Tests the sync engine's run lifecycle with recording fake steps in place of the real ones. Each
 * test checks which steps a run calls, the phase numbers the engine passes through, the state
 * string and dates stored in the defaults, the announcements and the quit request. The fixture
 * signs in an account and builds the engine with a factory that keeps a raw pointer to the
 * RecordingSyncSteps it returns. Through that pointer a test reads the calls, sets holdAt to stop
 * a run at a named step, and drives the held run through steps_->run.
 */
#include "sync/EngineFixture.h"

#include "fakes/RecordingSyncSteps.h"

#include <gtest/gtest.h>

namespace quorvel::sync::test {
namespace {

namespace keys = shell::defaultsKey;

class SyncEngineTest : public EngineTest {
protected:
    void SetUp() override
    {
        EngineTest::SetUp();
        signInAccount();
        // The factory hands the steps object to the engine as a unique_ptr, and steps_ keeps a
        // plain pointer to it so the tests can inspect and steer it.
        makeEngine([this](SyncStepServices services) {
            auto steps = std::make_unique<fakes::RecordingSyncSteps>(services.defaults);
            steps_ = steps.get();
            return steps;
        });
    }

    // Pumps events until the last recorded phase is 6, the phase every completed run in these
    // tests ends on. It returns false if that does not happen before processEventsUntil gives up.
    bool runEnds()
    {
        return quorvel::test::processEventsUntil([this] { return !phases_.empty() && phases_.back() == 6; });
    }

    fakes::RecordingSyncSteps* steps_ = nullptr;
};

TEST_F(SyncEngineTest, ARunWithoutFailureStoresFinishedAndTheClocksDateAndAnnouncesOnlyTheReset)
{
    defaults_->set(keys::inkServerSynchronizeState, std::string("finished"));
    engine_->startSynchronize();
    ASSERT_TRUE(runEnds());

    // The full phase order of a run without failure. Announced holds only "none", from the reset
    // at the start; no "finished" announcement is expected.
    EXPECT_EQ(phases_, (std::vector{0, 3, 4, 5, 7, 8, 6}));
    EXPECT_EQ(storedState(), "finished");
    EXPECT_EQ(storedDate(keys::lastSynchronizedDate_Success), clock_.now());
    EXPECT_EQ(announced_, (std::vector<std::string>{"none"}));
    // No stroke and no recording: neither the metadata nor the upload step had work.
    EXPECT_EQ(steps_->calls, (std::vector<std::string>{"page", "list Download", "list Upload"}));
    EXPECT_EQ(steps_->run->account(), kEngineAccount);
}

// With the run held at "page", statesAtCall shows the page request was issued while "finished" was
// still stored, and "running" is stored only after it.
TEST_F(SyncEngineTest, TheFirstPageRequestGoesOutBeforeRunningIsStored)
{
    defaults_->set(keys::inkServerSynchronizeState, std::string("finished"));
    steps_->holdAt = "page";
    engine_->startSynchronize();
    EXPECT_EQ(steps_->calls, (std::vector<std::string>{"page"}));
    EXPECT_EQ(steps_->statesAtCall.front(), "finished");
    EXPECT_EQ(storedState(), "running");
    // A tick while the page is under way changes nothing.
    engine_->startSynchronize();
    EXPECT_EQ(steps_->calls.size(), 1U);
    EXPECT_EQ(announced_.size(), 1U);
}

// After the run ends and pending events settle, the quit is requested exactly once and the flag is
// stored false, so a later run does not quit again.
TEST_F(SyncEngineTest, TerminateAfterSynchronizeIsClearedAndQuitsOnce)
{
    defaults_->set(keys::terminateAfterSynchronize, true);
    engine_->startSynchronize();
    ASSERT_TRUE(runEnds());
    settle();

    EXPECT_EQ(quits_, 1);
    EXPECT_FALSE(defaults_->boolForKey(keys::terminateAfterSynchronize));
}

// A report through the run's context stores "error" at once, while the run is still held.
// fileUploadsEnded then lets the run finish, and it keeps "error", stores only the fail date and
// adds one "error" announcement.
TEST_F(SyncEngineTest, AFailureReportedInsideAGroupEndsTheRunWithErrorAndNoSuccessDate)
{
    steps_->holdAt = "list Upload";
    engine_->startSynchronize();
    ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return steps_->calls.size() == 3; }));
    steps_->run->context(RequestKind::createInkStorageUploadURL).report(SyncError::httpResponseError, 500);
    EXPECT_EQ(storedState(), "error");
    steps_->run->fileUploadsEnded();
    ASSERT_TRUE(runEnds());

    EXPECT_EQ(storedState(), "error");
    EXPECT_FALSE(storedDate(keys::lastSynchronizedDate_Success));
    EXPECT_TRUE(storedDate(keys::lastSynchronizedDate_Fail));
    EXPECT_EQ(announced_, (std::vector<std::string>{"none", "error"}));
}

// stepFailed without a report ends the run with "none" rather than "error". A start at the same
// clock time is ignored; after the clock moves 10 s, a start calls "page" again.
TEST_F(SyncEngineTest, AStepThatFailsWithoutAReportStillEndsTheRunAndTheNextStartRuns)
{
    // A refresh that ended false without a report (the account changed, the entry was not kept).
    steps_->holdAt = "page";
    engine_->startSynchronize();
    ASSERT_EQ(storedState(), "running");
    steps_->run->stepFailed();
    ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return storedState() != "running"; }));
    EXPECT_EQ(storedState(), "none");
    EXPECT_FALSE(storedDate(keys::lastSynchronizedDate_Success));

    // The failed run holds the next back for one tick.
    engine_->startSynchronize();
    EXPECT_EQ(steps_->calls.size(), 1U);
    clock_.advance(std::chrono::seconds(10));
    engine_->startSynchronize();
    EXPECT_EQ(steps_->calls.size(), 2U);
    EXPECT_EQ(storedState(), "running");
}

// A stored "error" left from an earlier run does not block a start. It is replaced by "running"
// and the page step is called.
TEST_F(SyncEngineTest, AStaleErrorBecomesNoneAndARunStarts)
{
    defaults_->set(keys::inkServerSynchronizeState, std::string("error"));
    steps_->holdAt = "page";
    engine_->startSynchronize();

    EXPECT_EQ(storedState(), "running");
    EXPECT_EQ(steps_->calls.size(), 1U);
}

// A copy of the run taken mid-run still sees the cancel, so the copy and the engine's run share
// their cancelled state. The second cancel adds no announcement: the two "none" entries are the
// start's reset and the first cancel. Later reports and end signals on the cancelled run leave the
// state and the phases unchanged.
TEST_F(SyncEngineTest, CancelMidRunStoresAndAnnouncesNoneOnceAndNothingLateCounts)
{
    steps_->holdAt = "list Download";
    engine_->startSynchronize();
    ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return steps_->calls.size() == 2; }));
    const SyncRun cancelled = *steps_->run;

    engine_->cancelSynchronize();
    engine_->cancelSynchronize();
    EXPECT_EQ(storedState(), "none");
    EXPECT_EQ(announced_, (std::vector<std::string>{"none", "none"}));
    EXPECT_TRUE(cancelled.cancelled());

    cancelled.report(SyncError::httpResponseError, 500);
    cancelled.fileDownloadsEnded();
    settle();
    EXPECT_EQ(storedState(), "none");
    EXPECT_EQ(phases_, (std::vector{0, 3, 4}));
}

// A cancel with no run under way leaves the stored state as it is and announces nothing.
TEST_F(SyncEngineTest, IdleCancelChangesNothing)
{
    defaults_->set(keys::inkServerSynchronizeState, std::string("finished"));
    engine_->cancelSynchronize();
    EXPECT_EQ(storedState(), "finished");
    EXPECT_TRUE(announced_.empty());
}

// While isTavoDataProcessing is set, a start does nothing at all. If the flag is set during a run,
// the run's next step handler cancels the run and stores "none". Once the flag is cleared, a fresh
// start runs through to "finished".
TEST_F(SyncEngineTest, TheImportEndsARunAtItsNextStepAndARestartAfterwardsRuns)
{
    engine_->isTavoDataProcessing = true;
    engine_->startSynchronize();
    EXPECT_TRUE(steps_->calls.empty());
    EXPECT_TRUE(announced_.empty());

    engine_->isTavoDataProcessing = false;
    steps_->holdAt = "page";
    engine_->startSynchronize();
    engine_->isTavoDataProcessing = true;
    steps_->run->strokePageHandled(false, std::nullopt);
    settle();
    EXPECT_EQ(storedState(), "none");
    EXPECT_EQ(announced_, (std::vector<std::string>{"none", "none"}));
    EXPECT_TRUE(steps_->run->cancelled());

    engine_->isTavoDataProcessing = false;
    steps_->holdAt.clear();
    phases_.clear();
    engine_->startSynchronize();
    ASSERT_TRUE(runEnds());
    EXPECT_EQ(storedState(), "finished");
}

} // namespace
} // namespace quorvel::sync::test
