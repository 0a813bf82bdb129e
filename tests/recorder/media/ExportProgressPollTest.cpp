/*
 * Drives an ExportProgressPoll with a manual scheduler. Each half-second tick reads the shared
 * control's progress and reports it as a whole percent. Destroying the poll must remove its
 * pending tick.
 */
#include "recorder/media/ExportProgressPoll.h"

#include "fakes/TraceCapture.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

using namespace quorvel::recorder;
using namespace std::chrono_literals;
using quorvel::platform::ManualScheduler;

TEST(ExportProgressPoll, ShowsWholePercentsEveryHalfSecondBelow99)
{
    ManualScheduler scheduler;
    auto control = std::make_shared<ExportControl>();
    std::vector<int> shown;
    quorvel::fakes::TraceCapture trace;
    auto poll = std::make_unique<ExportProgressPoll>(scheduler, control, "===> ", "1_2.m4a",
                                                     [&](int percent) { shown.push_back(percent); });
    scheduler.advance(499ms);
    EXPECT_TRUE(shown.empty());
    // 0.987 is floored to 98, while 0.99 and 0.995 are not shown at all. The later 0.25 still
    // shows as 25, so the reported values need not rise.
    for (const float progress : {0.0f, 0.5f, 0.987f, 0.99f, 0.995f, 0.25f}) {
        control->setProgress(progress);
        scheduler.advance(500ms);
    }
    EXPECT_EQ(shown, (std::vector<int>{0, 50, 98, 25}));
    EXPECT_TRUE(trace.contains("===> 1_2.m4a progress : 0.5"));

    poll.reset();
    scheduler.advance(10s);
    EXPECT_EQ(shown.size(), 4u);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}
