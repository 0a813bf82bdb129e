/*
 * RepeatingTimer over a ManualScheduler ticks once inside start and then every interval. Calling
 * start again replaces the running timer, and a tick may stop its own timer. isSafeLeafName
 * accepts only a single plain file name.
 */
#include "platform/LeafName.h"
#include "platform/RepeatingTimer.h"

#include <gtest/gtest.h>

using namespace quorvel::platform;
using namespace std::chrono_literals;

TEST(RepeatingTimer, FiresAtOnceThenEveryIntervalAndARestartReplacesIt)
{
    ManualScheduler scheduler;
    RepeatingTimer timer(scheduler);
    int ticks = 0;
    timer.start(10s, [&] { ++ticks; });
    EXPECT_EQ(ticks, 1);
    scheduler.advance(25s);
    // Ticks at 0s, 10s and 20s make 3 by 25s.
    EXPECT_EQ(ticks, 3);
    timer.start(10s, [&] { ++ticks; });
    EXPECT_EQ(ticks, 4);
    // The restart ticks at once and leaves one pending timer whose interval counts from the
    // restart: nothing at 34s, a tick at 35s.
    EXPECT_EQ(scheduler.pendingCount(), 1u);
    scheduler.advance(9s);
    EXPECT_EQ(ticks, 4);
    scheduler.advance(1s);
    EXPECT_EQ(ticks, 5);
    timer.stop();
    EXPECT_FALSE(timer.isRunning());
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(RepeatingTimer, ATickMayStopItsOwnTimer)
{
    ManualScheduler scheduler;
    RepeatingTimer timer(scheduler);
    int ticks = 0;
    timer.start(1s, [&] {
        // Ticks come at 0s, 1s and 2s; the third stops the timer from inside its own callback, so
        // the remaining 8s add none.
        if (++ticks == 3)
            timer.stop();
    });
    scheduler.advance(10s);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST(LeafName, OnlyAPlainNameStaysInsideItsFolder)
{
    const std::string longest(255, 'x');
    const std::string tooLong(256, 'x');
    const struct {
        std::string_view name;
        bool safe;
    } cases[] = {
        {"Guest", true}, {"eqWjn7_emZ2VwFH3aoJbyg==", true}, {"a+b=c", true},
        {"", false}, {".", false}, {"..", false}, {".hidden", false}, {"a/b", false}, {"a\\b", false},
        {std::string_view("a\0b", 3), false}, {longest, true}, {tooLong, false},
        {"fw 1.0.6 (KTR).bin", true}, {"한글.bin", true}, {"a:b", false}, {"a*b", false}, {"a?b", false},
        {"a|b", false}, {"a<b", false}, {"a>b", false}, {"a\"b", false}, {"a\tb", false}, {"a\x7f", false},
    };
    // Besides separators and dot names, a NUL, tab or DEL and any of : * ? | < > " fail, while
    // spaces, parentheses, + and = and non-ASCII text pass; 255 x's pass and 256 fail.
    for (const auto& c : cases)
        EXPECT_EQ(isSafeLeafName(c.name), c.safe) << c.name;
}
