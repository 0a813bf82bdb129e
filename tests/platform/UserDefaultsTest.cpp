/*
 * Checks InMemoryUserDefaults: stored values hide registered defaults, and typed readers answer
 * empty for absent or mistyped keys. It also checks key observations: their callbacks run on each
 * set or remove of their key only, and they end on reset, at the end of their scope, or after a
 * move. An observation may outlive its defaults, an observer may write the defaults and end
 * itself, and observers run on the writing thread while others are added and removed.
 */
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

using namespace quorvel::platform;

TEST(UserDefaults, StoredValuesWinOverRegisteredDefaults)
{
    InMemoryUserDefaults defaults;
    // A registered default is read only while no value is stored: the set hides it, and the remove
    // shows it again.
    defaults.registerDefaults({{"isBattryLevelNotiOn", true}});
    EXPECT_TRUE(defaults.boolForKey("isBattryLevelNotiOn"));
    defaults.set("isBattryLevelNotiOn", false);
    EXPECT_FALSE(defaults.boolForKey("isBattryLevelNotiOn"));
    defaults.remove("isBattryLevelNotiOn");
    EXPECT_TRUE(defaults.boolForKey("isBattryLevelNotiOn"));
}

TEST(UserDefaults, TypedReadersAnswerNothingForAbsentOrMistypedValues)
{
    InMemoryUserDefaults defaults;
    // An absent bool reads as false. An absent text, and a text key holding an integer, both read
    // as nullopt.
    EXPECT_FALSE(defaults.boolForKey("isBGMOn"));
    EXPECT_EQ(defaults.stringForKey("lastLoginAccount"), std::nullopt);
    defaults.set("lastLoginAccount", std::int64_t{3});
    EXPECT_EQ(defaults.stringForKey("lastLoginAccount"), std::nullopt);
    defaults.set("lastLoginAccount", std::string("o'brien@example.com"));
    EXPECT_EQ(defaults.stringForKey("lastLoginAccount"), "o'brien@example.com");
    const Timestamp when{std::chrono::milliseconds(1'700'000'000'123)};
    defaults.set("noteDataLastUpdatedDate", when);
    EXPECT_EQ(defaults.dateForKey("noteDataLastUpdatedDate"), when);
}

TEST(UserDefaultsObservation, WritesAndRemovalsOfTheKeyCallItsObserversOnly)
{
    InMemoryUserDefaults defaults;
    int state = 0;
    int other = 0;
    KeyObservation stateObservation = defaults.observe("inkServerSynchronizeState", [&] { ++state; });
    KeyObservation otherObservation = defaults.observe("isAutoSynchronizeOn", [&] { ++other; });
    defaults.set("inkServerSynchronizeState", std::string("running"));
    defaults.set("inkServerSynchronizeState", std::string("running"));  // the same value is a write too
    defaults.remove("inkServerSynchronizeState");
    defaults.set("lastLoginAccount", std::string("u1"));
    defaults.registerDefaults({{"inkServerSynchronizeState", std::string("none")}});
    // 3 calls = two sets and one remove. Writing another key and registering a default for this
    // key call nothing, and the other observer is never called.
    EXPECT_EQ(state, 3);
    EXPECT_EQ(other, 0);

    // After reset the observer is gone, so the next set leaves the count at 3.
    stateObservation.reset();
    defaults.set("inkServerSynchronizeState", std::string("finished"));
    EXPECT_EQ(state, 3);
}

TEST(UserDefaultsObservation, AnObservationEndsWithItsScopeAndMayOutliveTheDefaults)
{
    int calls = 0;
    KeyObservation survivor;
    {
        InMemoryUserDefaults defaults;
        {
            const KeyObservation scoped = defaults.observe("isBGMOn", [&] { ++calls; });
            // This set counts (calls = 1). The set after the block does not, because the scoped
            // observation ended at its closing brace.
            defaults.set("isBGMOn", true);
        }
        defaults.set("isBGMOn", false);
        survivor = defaults.observe("isBGMOn", [&] { ++calls; });
        // The observation moved into a local still fires at the next set (calls = 2), then moves
        // back into survivor. It is left registered until after the defaults are destroyed.
        KeyObservation moved = std::move(survivor);
        defaults.set("isBGMOn", true);
        survivor = std::move(moved);
    }
    EXPECT_EQ(calls, 2);
    survivor.reset();  // its defaults are gone: nothing to remove, no crash
}

TEST(UserDefaultsObservation, AnObserverMayWriteTheDefaultsAndEndItsOwnObservation)
{
    InMemoryUserDefaults defaults;
    KeyObservation observation;
    int calls = 0;
    // The callback writes another key and resets its own observation while it runs. The second set
    // below does not call it, so calls stays 1, and the write it made is kept.
    observation = defaults.observe("inkServerSynchronizeState", [&] {
        ++calls;
        defaults.set("lastSynchronizedDate_Success", Timestamp{});
        observation.reset();
    });
    defaults.set("inkServerSynchronizeState", std::string("finished"));
    defaults.set("inkServerSynchronizeState", std::string("none"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(defaults.dateForKey("lastSynchronizedDate_Success"), Timestamp{});
}

TEST(UserDefaultsObservation, ObserversRunOnTheWritersThreadWhileOthersComeAndGo)
{
    InMemoryUserDefaults defaults;
    std::atomic<int> calls{0};
    std::mutex threadsMutex;
    std::set<std::thread::id> threads;
    // 4 writers × 200 sets give 800 calls. Four distinct thread ids that don't include this thread
    // show each call ran on the thread that wrote.
    const KeyObservation kept = defaults.observe("inkServerSynchronizeState", [&] {
        ++calls;
        std::lock_guard lock(threadsMutex);
        threads.insert(std::this_thread::get_id());
    });
    std::vector<std::thread> writers;
    for (int w = 0; w < 4; ++w)
        writers.emplace_back([&defaults] {
            for (int i = 0; i < 200; ++i)
                defaults.set("inkServerSynchronizeState", std::string(i % 2 ? "running" : "finished"));
        });
    // Observations made and ended meanwhile on this thread.
    for (int i = 0; i < 200; ++i) {
        // Each loop adds and drops an observation of the same key while the writers notify, so the
        // observer set changes during calls.
        const KeyObservation passing = defaults.observe("inkServerSynchronizeState", [] {});
        defaults.value("inkServerSynchronizeState");
    }
    for (auto& writer : writers)
        writer.join();
    EXPECT_EQ(calls.load(), 800);
    EXPECT_EQ(threads.size(), 4u);
    EXPECT_FALSE(threads.contains(std::this_thread::get_id()));
}
