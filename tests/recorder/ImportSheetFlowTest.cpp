/*
 * Checks ImportSheetFlow, the state machine behind the import sheet, by calling its events in
 * order and checking the state and the boolean that each call returns. The first test walks the
 * path of showing, saving, completing and ending, and also a stalled flow. The second holds a
 * cancel question open while a completion arrives, and checks what each answer returns.
 */
#include "recorder/sheet/ImportSheetFlow.h"

#include <gtest/gtest.h>

using namespace quorvel::recorder;
using State = ImportSheetFlow::State;

TEST(ImportSheetFlowTest, MovesOnlyWhereTheSheetsTableAllows)
{
    ImportSheetFlow idle;
    // Appearing with false leaves the flow Idle. There no save can start, but cancel is allowed.
    EXPECT_EQ(idle.appeared(false), State::Idle);
    EXPECT_FALSE(idle.saveStarted());
    EXPECT_TRUE(idle.canCancel());

    ImportSheetFlow flow;
    EXPECT_FALSE(flow.canCancel());  // not shown yet
    EXPECT_EQ(flow.appeared(true), State::Running);
    EXPECT_FALSE(flow.completed());  // the save step comes first
    EXPECT_TRUE(flow.saveStarted());
    EXPECT_TRUE(flow.canCancel());
    EXPECT_FALSE(flow.canConfirm());
    EXPECT_TRUE(flow.completed());
    EXPECT_FALSE(flow.canCancel());
    EXPECT_TRUE(flow.canConfirm());
    // A completed flow does not report itself as stalled.
    EXPECT_FALSE(flow.stalled());
    EXPECT_TRUE(flow.end());
    EXPECT_FALSE(flow.end());  // ends once

    ImportSheetFlow stalled;
    // Once shown with no save started, the flow reports stalled(). A save may not start after
    // that, and cancel stays allowed.
    stalled.appeared(true);
    EXPECT_TRUE(stalled.stalled());
    EXPECT_FALSE(stalled.saveStarted());
    EXPECT_TRUE(stalled.canCancel());
}

TEST(ImportSheetFlowTest, TheCancelQuestionHoldsTheCompletionUntilItsAnswer)
{
    // Builds a flow that has appeared and started saving, which is the state every case starts
    // from.
    const auto saving = [] {
        ImportSheetFlow flow;
        flow.appeared(true);
        flow.saveStarted();
        return flow;
    };
    const struct {
        const char* why;
        bool completionMeanwhile;
        bool cancel;
        State after;
        bool confirmedOrDue;  // cancelConfirmed(), or cancelDeclined() for "go on"
    } cases[] = {
        {"go on, nothing came", false, false, State::Saving, false},
        {"go on, the completion is due now", true, false, State::Saving, true},
        {"cancel before the completion", false, true, State::Saving, true},
        {"cancel after the completion came: it never shows", true, true, State::Saving, true},
    };
    for (const auto& c : cases) {
        ImportSheetFlow flow = saving();
        ASSERT_TRUE(flow.cancelAsked()) << c.why;
        EXPECT_FALSE(flow.cancelAsked()) << c.why << ": one question at a time";
        // A completion that arrives while the question is open returns false and is held. The
        // answer then returns true when the cancel is confirmed, or when a held completion is now
        // due, and the state stays Saving in every case.
        if (c.completionMeanwhile) {
            EXPECT_FALSE(flow.completed()) << c.why;
        }
        EXPECT_EQ(c.cancel ? flow.cancelConfirmed() : flow.cancelDeclined(), c.confirmedOrDue) << c.why;
        EXPECT_EQ(flow.state(), c.after) << c.why;
        EXPECT_TRUE(flow.cancelAsked()) << c.why << ": answered, it may be asked again";
    }

    ImportSheetFlow ended = saving();
    ASSERT_TRUE(ended.cancelAsked());
    ended.end();  // another alert ended the import while the question was up
    // After end, confirming the cancel returns false, and no new question can be asked.
    EXPECT_FALSE(ended.cancelConfirmed());
    EXPECT_FALSE(ended.cancelAsked());

    ImportSheetFlow complete = saving();
    complete.completed();
    EXPECT_FALSE(complete.cancelAsked()) << "complete: Confirm, no question";
}
