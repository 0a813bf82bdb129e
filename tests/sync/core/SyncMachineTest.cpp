/*
 * Checks SyncMachine, which drives a sync run by returning lists of effects instead of performing
 * them. start, stepEnded and cancel return such lists: store or announce a state, begin the run,
 * set up, start a step, abort requests or finish. The test reads each list and feeds back the
 * matching step end. Step ends and failures carry a run id, and ends from another run are dropped.
 * runThrough plays a whole run by answering every started step, with the page replies taken from a
 * list. The phase hook records each phase number entered, so phase sequences can be compared
 * across tests.
 */
#include "sync/core/SyncMachine.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quorvel::sync {
namespace {

using Kind = SyncEffect::Kind;
using State = InkServerSynchronizeState;

// A step end of the given kind with every other field left at its default.
StepEnd ended(StepEnd::Kind kind)
{
    StepEnd end;
    end.kind = kind;
    return end;
}

// A page reply: hasMore asks for another page, and nextDataPointer is the pointer the reply
// carried, if any.
StepEnd page(bool hasMore, std::optional<std::string> nextDataPointer)
{
    StepEnd end = ended(StepEnd::Kind::strokePageHandled);
    end.hasMore = hasMore;
    end.nextDataPointer = std::move(nextDataPointer);
    return end;
}

std::vector<Kind> kinds(const SyncMachine::Effects& effects)
{
    std::vector<Kind> result;
    for (const SyncEffect& effect : effects)
        result.push_back(effect.kind);
    return result;
}

// The step an effect list starts, if any.
std::optional<SyncEffect> startedStep(const SyncMachine::Effects& effects)
{
    // Only the first startStep effect is returned.
    for (const SyncEffect& effect : effects) {
        if (effect.kind == Kind::startStep)
            return effect;
    }
    return std::nullopt;
}

class SyncMachineTest : public ::testing::Test {
protected:
    SyncMachineTest()
    {
        // Every phase the machine enters is recorded as its number, in order.
        machine_.setPhaseHook([this](InkServerSynchronizePhase phase) { phases_.push_back(number(phase)); });
    }

    SyncMachine::Effects startRun(std::optional<State> stored = State::none)
    {
        // false means no import is running.
        return machine_.start(stored, false);
    }
    SyncMachine::Effects end(const StepEnd& stepEnd, bool importRunning = false)
    {
        // Tags the end with the current run's id, so the machine accepts it.
        return machine_.stepEnded(machine_.runId(), stepEnd, importRunning);
    }
    // Ends every step the way the machine asks for it until the run is over: the ink store pages as
    // given, every other step ending as it should.
    SyncMachine::Effects runThrough(SyncMachine::Effects effects, std::vector<StepEnd> pages)
    {
        SyncMachine::Effects all = effects;
        std::size_t nextPage = 0;
        // The loop stops at the first effect list that starts no step.
        while (const auto step = startedStep(effects)) {
            StepEnd stepEnd;
            switch (step->step) {
            case SyncStep::getUserStrokeData:
                // Once the given pages run out, a page with no more and no pointer ends the
                // download.
                stepEnd = nextPage < pages.size() ? pages[nextPage++] : page(false, std::nullopt);
                break;
            case SyncStep::updateDataPointer: stepEnd = ended(StepEnd::Kind::dataPointerMoved); break;
            case SyncStep::fileListForDownload: stepEnd = ended(StepEnd::Kind::fileDownloadsEnded); break;
            case SyncStep::fileListForUpload: stepEnd = ended(StepEnd::Kind::fileUploadsEnded); break;
            case SyncStep::updateMetadata: stepEnd = ended(StepEnd::Kind::metadataUpdatesEnded); break;
            case SyncStep::sendUserStrokeData: stepEnd = ended(StepEnd::Kind::strokeUploadEnded); break;
            }
            effects = end(stepEnd);
            all.insert(all.end(), effects.begin(), effects.end());
        }
        return all;
    }

    SyncMachine machine_;
    std::vector<int> phases_;
};

TEST_F(SyncMachineTest, AnAccountWithNothingOnTheServerGoesStraightToTheAudioAndUploadAndFinishes)
{
    const SyncMachine::Effects first = startRun();
    // The first start clears the announced state, begins the run, sets up, starts the first step
    // and stores running, in that order.
    EXPECT_EQ(kinds(first), (std::vector{Kind::announceNone, Kind::beginRun, Kind::setUp, Kind::startStep,
                                         Kind::storeRunning}));
    const SyncMachine::Effects all = runThrough(first, {});

    // This is the baseline phase order that the other tests vary from.
    EXPECT_EQ(phases_, (std::vector{0, 3, 4, 5, 7, 8, 6}));
    ASSERT_EQ(all.back().kind, Kind::finish);
    EXPECT_TRUE(all.back().succeeded);
    EXPECT_FALSE(machine_.runActive());
}

TEST_F(SyncMachineTest, PagesAlternateWithPointerMovesAndTheLastPointerIsMovedTo)
{
    std::vector<std::string> pointerMoves;
    SyncMachine::Effects effects = startRun();
    const std::vector<StepEnd> pages{page(true, "p1"), page(true, "p2"), page(false, "a+b=/")};
    const SyncMachine::Effects all = runThrough(effects, pages);
    for (const SyncEffect& effect : all) {
        // Collects the pointer handed to each pointer-move step.
        if (effect.kind == Kind::startStep && effect.step == SyncStep::updateDataPointer)
            pointerMoves.push_back(effect.dataPointer);
    }

    EXPECT_EQ(phases_, (std::vector{0, 1, 2, 1, 2, 3, 4, 5, 7, 8, 6}));
    // Each page's pointer is moved to in order, and the text passes through unchanged even with
    // "+", "=" and "/".
    EXPECT_EQ(pointerMoves, (std::vector<std::string>{"p1", "p2", "a+b=/"}));
    EXPECT_TRUE(all.back().succeeded);
}

TEST_F(SyncMachineTest, ANotFoundAfterAPageKeepsThatPagesPointerForTheLastMove)
{
    startRun();
    end(page(true, "p1"));
    end(ended(StepEnd::Kind::dataPointerMoved));
    // A last page with no pointer falls back to the pointer of the page before it.
    const SyncMachine::Effects afterNotFound = end(page(false, std::nullopt));

    const auto step = startedStep(afterNotFound);
    ASSERT_TRUE(step);
    EXPECT_EQ(step->step, SyncStep::updateDataPointer);
    EXPECT_EQ(step->dataPointer, "p1");
}

TEST_F(SyncMachineTest, TheEndComesOnlyWithTheUploadsEnd)
{
    startRun();
    end(page(false, std::nullopt));
    end(ended(StepEnd::Kind::fileDownloadsEnded));
    end(ended(StepEnd::Kind::fileUploadsEnded));
    const auto upload = startedStep(end(ended(StepEnd::Kind::metadataUpdatesEnded)));
    ASSERT_TRUE(upload);
    ASSERT_EQ(upload->step, SyncStep::sendUserStrokeData);

    // Nothing but the upload's end moves the run on.
    for (const auto kind : {StepEnd::Kind::metadataUpdatesEnded, StepEnd::Kind::fileUploadsEnded,
                            StepEnd::Kind::strokePageHandled, StepEnd::Kind::dataPointerMoved})
        EXPECT_TRUE(end(ended(kind)).empty());
    EXPECT_TRUE(machine_.runActive());
    // Only strokeUploadEnded finishes the run, in a list holding nothing else.
    EXPECT_EQ(kinds(end(ended(StepEnd::Kind::strokeUploadEnded))), (std::vector{Kind::finish}));
    EXPECT_EQ(phases_.back(), 6);
}

TEST_F(SyncMachineTest, AReportedFailureEndsTheRunWithoutSuccess)
{
    SyncMachine::Effects effects = startRun();
    // A failure tagged with another run's id is ignored.
    machine_.failureReported(machine_.runId() + 1);  // another run's
    effects = end(page(false, std::nullopt));
    // This run's failure doesn't stop the steps, but the run finishes without success.
    machine_.failureReported(machine_.runId());
    const SyncMachine::Effects all = runThrough(effects, {});

    ASSERT_EQ(all.back().kind, Kind::finish);
    EXPECT_FALSE(all.back().succeeded);
}

TEST_F(SyncMachineTest, AFailedStepEndsTheChainWithAStoredStateAndTheNextStartRunsAgain)
{
    startRun();
    // A failed step yields only an unsuccessful finish and starts nothing more.
    const SyncMachine::Effects effects = end(ended(StepEnd::Kind::failed));
    ASSERT_EQ(kinds(effects), std::vector{Kind::finish});
    EXPECT_FALSE(effects.front().succeeded);
    EXPECT_FALSE(machine_.runActive());
    // The next start begins a step again; each run recorded phase 0 only.
    EXPECT_FALSE(startedStep(startRun()) == std::nullopt);
    EXPECT_EQ(phases_, (std::vector{0, 0}));
}

TEST_F(SyncMachineTest, AnUnreadablePageEndsTheDownloadButTheAudioAndUploadsStillRunWithoutSuccess)
{
    // Compared with the baseline, the phases lack 3, and the run still finishes, unsuccessfully.
    const SyncMachine::Effects all = runThrough(startRun(), {ended(StepEnd::Kind::strokeDownloadAbandoned)});
    EXPECT_EQ(phases_, (std::vector{0, 4, 5, 7, 8, 6}));
    ASSERT_EQ(all.back().kind, Kind::finish);
    EXPECT_FALSE(all.back().succeeded);
}

TEST_F(SyncMachineTest, StartsDuringARunOrTheImportDoNothing)
{
    startRun();
    // While a run is active, a start returns nothing whatever the stored state.
    EXPECT_TRUE(machine_.start(State::running, false).empty());
    EXPECT_TRUE(machine_.start(State::error, false).empty());

    SyncMachine idle;
    // A start while an import runs returns nothing and begins no run.
    EXPECT_TRUE(idle.start(State::finished, true).empty());
    EXPECT_FALSE(idle.runActive());
}

TEST_F(SyncMachineTest, AStaleErrorIsClearedBeforeTheRun)
{
    // A stored error is stored and announced as none before the run begins.
    const SyncMachine::Effects effects = startRun(State::error);
    ASSERT_GE(effects.size(), 3U);
    EXPECT_EQ(effects[0].kind, Kind::storeNone);
    EXPECT_EQ(effects[1].kind, Kind::announceNone);
    EXPECT_TRUE(machine_.runActive());
}

TEST_F(SyncMachineTest, CancelWithoutARunDoesNothing)
{
    // Cancelling with no run, or after a run has finished, returns nothing.
    EXPECT_TRUE(machine_.cancel().empty());
    startRun();
    runThrough(end(page(false, std::nullopt)), {});
    EXPECT_TRUE(machine_.cancel().empty());
}

TEST_F(SyncMachineTest, CancelMidRunStoresAndAnnouncesNoneOnceAbortsAndDropsLateEnds)
{
    startRun();
    end(page(true, "p1"));
    const std::uint64_t cancelledRun = machine_.runId();

    // A second cancel returns nothing, and the cancelled run's late end is dropped.
    EXPECT_EQ(kinds(machine_.cancel()), (std::vector{Kind::storeNone, Kind::announceNone, Kind::abortRequests}));
    EXPECT_TRUE(machine_.cancel().empty());
    EXPECT_TRUE(machine_.stepEnded(cancelledRun, ended(StepEnd::Kind::dataPointerMoved), false).empty());

    // The next run's ends are its own; the old run's are still dropped.
    startRun();
    // The old run's id stays dropped after a new run starts, while the new run's own end is
    // accepted.
    EXPECT_TRUE(machine_.stepEnded(cancelledRun, page(false, std::nullopt), false).empty());
    EXPECT_FALSE(end(page(false, std::nullopt)).empty());
}

TEST_F(SyncMachineTest, TheImportMidRunEndsItAsACancelAndARestartRuns)
{
    startRun();
    // A step end that arrives while an import runs ends the run with the same effects as a cancel.
    const SyncMachine::Effects effects = end(page(false, std::nullopt), true);

    EXPECT_EQ(kinds(effects), (std::vector{Kind::storeNone, Kind::announceNone, Kind::abortRequests}));
    EXPECT_FALSE(machine_.runActive());
    EXPECT_TRUE(startedStep(startRun()));
}

} // namespace
} // namespace quorvel::sync
