/*
 * NotificationCenter calls each observer of a name synchronously from post, on the posting thread,
 * passing the userInfo map. Observers removed by token, or by a ScopedObserver going out of scope,
 * hear nothing more. An observer may remove itself while it is being called.
 */
#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <thread>

using namespace quorvel::platform;

TEST(NotificationCenter, DeliversByNameWithUserInfoOnThePostersThread)
{
    NotificationCenter center;
    std::vector<std::string> received;
    std::thread::id deliveredOn;
    ScopedObserver observer(center, "penSettingRequestFinished", [&](const Notification& note) {
        received.push_back(note.name);
        deliveredOn = std::this_thread::get_id();
        EXPECT_EQ(valueAs<std::int64_t>(note.userInfo.at("level")), 42);
    });
    std::thread poster([&] { center.post("penSettingRequestFinished", {{"level", std::int64_t{42}}}); });
    const auto posterId = poster.get_id();
    // Joining before the checks is enough because delivery finished inside post.
    poster.join();
    center.post("otherName");
    EXPECT_EQ(received, std::vector<std::string>{"penSettingRequestFinished"});
    EXPECT_EQ(deliveredOn, posterId);
}

TEST(NotificationCenter, RemovedObserversHearNothingAndMayRemoveThemselves)
{
    NotificationCenter center;
    int calls = 0;
    NotificationCenter::Token token = 0;
    token = center.addObserver("once", [&](const Notification&) {
        ++calls;
        center.removeObserver(token);
    });
    center.post("once");
    center.post("once");
    EXPECT_EQ(calls, 1);

    {
        ScopedObserver scoped(center, "scoped", [&](const Notification&) { ++calls; });
    }
    center.post("scoped");
    EXPECT_EQ(calls, 1);
}
