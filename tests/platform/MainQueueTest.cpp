/*
 * postToMain hands work to the ManualMainQueue alive at the time. pump runs that work on the
 * calling thread and returns how many closures ran, counting those posted while it pumped. Work
 * posted while no queue exists is lost, and postToMainWhileAlive skips its step once the weak
 * token has expired.
 */
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"

#include <gtest/gtest.h>

using namespace quorvel::platform;

TEST(MainQueue, RunsPostedWorkOnlyWhenPumpedOnThePumpingThread)
{
    ManualMainQueue main;
    SerialQueue worker("worker");
    std::thread::id ranOn;
    worker.post([&] { postToMain([&] { ranOn = std::this_thread::get_id(); }); });
    worker.waitUntilIdle();
    EXPECT_FALSE(main.empty());
    // The closure was posted from the worker thread but runs here, on the thread that calls pump.
    EXPECT_EQ(main.pump(), 1);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(MainQueue, PumpRunsWorkPostedByWorkItRuns)
{
    ManualMainQueue main;
    std::vector<int> order;
    postToMain([&] {
        order.push_back(1);
        postToMain([&] { order.push_back(3); });
    });
    postToMain([&] { order.push_back(2); });
    EXPECT_EQ(main.pump(), 3);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(MainQueue, WorkPostedWithNoMainQueueIsDropped)
{
    bool ran = false;
    postToMain([&] { ran = true; });
    ManualMainQueue main;
    EXPECT_EQ(main.pump(), 0);
    EXPECT_FALSE(ran);
}

TEST(MainQueue, WorkWhileAliveRunsOnlyWithAnObjectStillThere)
{
    ManualMainQueue main;
    struct Panel {
        int steps = 0;
    };
    Panel kept;
    Panel gone;
    auto keptToken = std::make_shared<Panel*>(&kept);
    auto goneToken = std::make_shared<Panel*>(&gone);
    const std::function<void(Panel&)> step = [](Panel& panel) { ++panel.steps; };
    postToMainWhileAlive(std::weak_ptr(keptToken), step);
    postToMainWhileAlive(std::weak_ptr(goneToken), step);
    goneToken.reset();  // the object dies before the turn comes
    // Both closures count as run, even though the expired one did nothing.
    EXPECT_EQ(main.pump(), 2);
    EXPECT_EQ(kept.steps, 1);
    EXPECT_EQ(gone.steps, 0);
}
