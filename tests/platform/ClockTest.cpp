/*
 * Drives ManualScheduler through advance alone. Timers fire once virtual time reaches their
 * deadline, in deadline order whatever order they were scheduled in, and a cancelled timer never
 * fires. A timer scheduled by a firing timer counts from that firing's time and still fires within
 * the same advance.
 */
#include "platform/Clock.h"

#include <gtest/gtest.h>

using namespace quorvel::platform;
using namespace std::chrono_literals;

TEST(ManualScheduler, FiresTimersInDeadlineOrderOnlyWhenTimeReachesThem)
{
    ManualScheduler scheduler;
    std::vector<int> fired;
    scheduler.schedule(10s, [&] { fired.push_back(10); });
    scheduler.schedule(700ms, [&] { fired.push_back(1); });
    const auto cancelled = scheduler.schedule(5s, [&] { fired.push_back(5); });
    scheduler.cancel(cancelled);

    scheduler.advance(699ms);
    EXPECT_TRUE(fired.empty());
    // 699ms plus 1ms lands exactly on the 700ms deadline, which is enough to fire it.
    scheduler.advance(1ms);
    EXPECT_EQ(fired, std::vector<int>{1});
    scheduler.advance(20s);
    EXPECT_EQ(fired, (std::vector<int>{1, 10}));
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(ManualScheduler, ATimerScheduledByAFiringTimerFiresInTheSameAdvance)
{
    ManualScheduler scheduler;
    Timestamp secondAt{};
    scheduler.schedule(1s, [&] { scheduler.schedule(1s, [&] { secondAt = scheduler.now(); }); });
    scheduler.advance(5s);
    EXPECT_EQ(secondAt, Timestamp{} + 2s);
    EXPECT_EQ(scheduler.now(), Timestamp{} + 5s);
}
