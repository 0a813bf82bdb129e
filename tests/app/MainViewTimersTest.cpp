/*
 * Drives MainViewTimers on a manual scheduler. The battery poll asks each connected pen in the hub
 * for its settings at once and every 150 seconds. The synchronisation tick starts from a stored or
 * newly created handle, skips while synchronisation is running, and never starts for a guest.
 * TimersFixture builds the timers over a hub, a fake synchronizer and in-memory settings, with
 * hooks that read connected and hasHandle. Tests set these fields before the calls that read them.
 */
#include "app/MainViewTimers.h"

#include "pen/hub/HubTestSupport.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/UserDefaults.h"
#include "fakes/FakeSynchronizer.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::app;
using namespace std::chrono_literals;

namespace {
struct TimersFixture {
    explicit TimersFixture(std::string account)
    {
        // Auto-synchronisation is switched on before the timers exist, so each test begins with
        // the tick allowed.
        defaults.set("isAutoSynchronizeOn", true);
        timers = std::make_shared<MainViewTimers>(
            std::move(account),
            MainViewTimers::Services{scheduler, *hub, synchronizer, defaults,
                                     [this](std::string_view) { return connected; },
                                     [this](std::string_view) { return hasHandle; }});
    }
    // A pen in the hub whose parser counts its settings requests.
    std::shared_ptr<pen::testing::FakeParser> addPen(const std::string& mac)
    {
        // Registers a fake transport and parser under the MAC and hands back the parser, whose
        // call log records what the timers asked for.
        auto parser = std::make_shared<pen::testing::FakeParser>();
        hub->registerPen(mac, pen::PenLink{std::make_shared<pen::testing::FakeTransport>(mac), parser, ""});
        return parser;
    }

    platform::ManualScheduler scheduler;
    platform::InMemoryUserDefaults defaults;
    std::shared_ptr<pen::ZorPenHelper> hub = std::make_shared<pen::ZorPenHelper>();
    fakes::FakeSynchronizer synchronizer;
    std::vector<std::string> connected;
    bool hasHandle = false;
    std::shared_ptr<MainViewTimers> timers;
};

// Counts only the "penSettingInfo" requests in the parser's call log, ignoring other calls.
std::size_t settingRequests(const pen::testing::FakeParser& parser)
{
    const auto requests = parser.calls();
    return static_cast<std::size_t>(std::count(requests.begin(), requests.end(), "penSettingInfo"));
}
} // namespace

// At 0 s the first pen is asked once. At 149 s the timer is remade and asks again (2), restarting
// its period. At 298 s there is still no request; at 299 s, 150 s after the remake, the third
// arrives. The second pen is in the hub but not connected, and 112233445566 is connected but
// absent, so neither is asked.
TEST(MainViewTimers, TheBatteryPollAsksEachConnectedPenAtOnceAndEvery150SecondsWithoutDoubling)
{
    TimersFixture f("u1");
    const auto first = f.addPen("a1b2c3d4e5f6");
    const auto second = f.addPen("0a0b0c0d0e0f");
    f.connected = {"a1b2c3d4e5f6", "112233445566"};  // the second MAC has no pen in the hub

    f.timers->makeBatteryLevelTimer();
    EXPECT_EQ(settingRequests(*first), 1u);
    f.scheduler.advance(149s);
    f.timers->makeBatteryLevelTimer();  // shown again: replaced, fired at once
    EXPECT_EQ(settingRequests(*first), 2u);
    f.scheduler.advance(149s);
    EXPECT_EQ(settingRequests(*first), 2u);
    f.scheduler.advance(1s);
    EXPECT_EQ(settingRequests(*first), 3u);
    EXPECT_EQ(settingRequests(*second), 0u);

    // Removing the timers leaves the scheduler with nothing pending, so no poll can fire
    // afterwards.
    f.timers->removeTimers();
    EXPECT_EQ(f.scheduler.pendingCount(), 0u);
}

// For the "Guest" account, no handle request reaches the synchronizer and no run or tick starts,
// while the battery poll is still made.
TEST(MainViewTimers, AGuestGetsNoHandleAndNoTickButKeepsTheBatteryPoll)
{
    TimersFixture f("Guest");
    f.timers->makeBatteryLevelTimer();
    f.timers->checkUserHandle();
    f.timers->makeSyncTimer();
    EXPECT_TRUE(f.synchronizer.pending.empty());
    EXPECT_EQ(f.synchronizer.runs, 0);
    EXPECT_FALSE(f.timers->hasSyncTimer());
    EXPECT_TRUE(f.timers->hasBatteryTimer());
}

TEST(MainViewTimers, AStoredHandleStartsTheTickAtOnceAndARunningSynchronisationSkipsATick)
{
    TimersFixture f("u1");
    f.hasHandle = true;
    f.timers->checkUserHandle();
    EXPECT_TRUE(f.timers->isHandleCheckingFinished());
    EXPECT_EQ(f.synchronizer.runs, 1);
    f.defaults.set("inkServerSynchronizeState", std::string("running"));
    f.scheduler.advance(10s);
    EXPECT_EQ(f.synchronizer.runs, 1);
    f.defaults.set("inkServerSynchronizeState", std::string("finished"));
    f.scheduler.advance(10s);
    EXPECT_EQ(f.synchronizer.runs, 2);

    // Switched off: no new tick, and the running one goes on until the settings invalidate it.
    f.defaults.set("isAutoSynchronizeOn", false);
    // With auto-synchronisation off, makeSyncTimer starts nothing new but also leaves the existing
    // timer in place. Only invalidateSyncTimer removes it.
    f.timers->makeSyncTimer();
    EXPECT_TRUE(f.timers->hasSyncTimer());
    f.timers->invalidateSyncTimer();
    EXPECT_FALSE(f.timers->hasSyncTimer());
}

TEST(MainViewTimers, ANewHandleStartsTheTickOnlyWhenItWasCreated)
{
    for (const bool created : {false, true}) {
        TimersFixture f("u1");
        f.timers->checkUserHandle();
        ASSERT_EQ(f.synchronizer.pending.size(), 1u);
        // Answers the pending handle request, with created meaning the handle was made. Only a
        // true answer finishes the check, starts the tick and runs synchronisation once.
        f.synchronizer.pending.front()(created);
        EXPECT_EQ(f.timers->isHandleCheckingFinished(), created);
        EXPECT_EQ(f.timers->hasSyncTimer(), created);
        EXPECT_EQ(f.synchronizer.runs, created ? 1 : 0);
    }
    // A completion after the view went does nothing.
    TimersFixture gone("u1");
    gone.timers->checkUserHandle();
    auto done = gone.synchronizer.pending.front();
    // Destroys the timers while the synchronizer still holds their completion. The late answer
    // must then start no run.
    gone.timers.reset();
    done(true);
    EXPECT_EQ(gone.synchronizer.runs, 0);
}
