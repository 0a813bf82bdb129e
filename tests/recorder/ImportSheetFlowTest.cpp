#include "recorder/sheet/ImportSheetFlow.h"

#include <gtest/gtest.h>

using namespace quorvel::recorder;
using State = ImportSheetFlow::State;

TEST(ImportSheetFlowTest, MovesOnlyWhereTheSheetsTableAllows)
{
    ImportSheetFlow idle;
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
    EXPECT_FALSE(flow.stalled());
    EXPECT_TRUE(flow.end());
    EXPECT_FALSE(flow.end());  // ends once

    ImportSheetFlow stalled;
    stalled.appeared(true);
    EXPECT_TRUE(stalled.stalled());
    EXPECT_FALSE(stalled.saveStarted());
    EXPECT_TRUE(stalled.canCancel());
}
