/*
 * SerialQueue runs posted closures one at a time, in post order, on a thread it starts with its
 * first post. waitUntilIdle blocks until queued work is done. shutdown runs what is queued and
 * then makes post return false. isCurrent and current() tell a closure which queue runs it.
 */
#include "platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

using quorvel::platform::SerialQueue;

TEST(SerialQueue, RunsClosuresInPostOrderOnItsOwnThread)
{
    SerialQueue queue("test_queue");
    std::vector<int> order;
    std::thread::id worker;
    for (int i = 0; i < 100; ++i)
        queue.post([&, i] {
            order.push_back(i);
            worker = std::this_thread::get_id();
        });
    queue.waitUntilIdle();
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_NE(worker, std::this_thread::get_id());
}

namespace {
// Looks through this process's per-thread comm files under /proc for a thread with exactly this
// name.
bool hasThreadNamed(const std::string& name)
{
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string line;
        if (std::getline(comm, line) && line == name)
            return true;
    }
    return false;
}
} // namespace

// A program makes many queues at its start and uses few of them then: a thread that waits for
// nothing costs its creation, its join and a wake-up at every change of the process's memory map.
TEST(SerialQueue, MakesItsThreadWithItsFirstWorkOnly)
{
    SerialQueue unused("unused_queue");
    SerialQueue used("used_queue");
    EXPECT_FALSE(hasThreadNamed("used_queue"));
    used.post([] {});
    used.waitUntilIdle();
    // Waiting on a queue that was never posted to returns without starting its thread.
    unused.waitUntilIdle();
    EXPECT_TRUE(hasThreadNamed("used_queue"));
    EXPECT_FALSE(hasThreadNamed("unused_queue"));
    unused.shutdown();
    EXPECT_FALSE(unused.post([] {})) << "a queue shut down before its first work refuses work all the same";
}

TEST(SerialQueue, KeepsOrderAcrossPostersAndRunsOneAtATime)
{
    SerialQueue queue("test_queue");
    std::atomic<int> running{0};
    std::atomic<int> overlaps{0};
    std::vector<int> seen;
    std::vector<std::thread> posters;
    for (int t = 0; t < 4; ++t)
        posters.emplace_back([&, t] {
            for (int i = 0; i < 250; ++i)
                queue.post([&, t, i] {
                    // running is above zero here only if another closure is mid-run, which counts
                    // as an overlap.
                    if (running.fetch_add(1) != 0)
                        ++overlaps;
                    // seen is written without a lock, so the test relies on closures never
                    // overlapping.
                    seen.push_back(t * 1000 + i);
                    running.fetch_sub(1);
                });
        });
    for (auto& poster : posters)
        poster.join();
    queue.waitUntilIdle();
    EXPECT_EQ(overlaps, 0);
    ASSERT_EQ(seen.size(), 1000u);
    // Each poster's closures keep their relative order.
    std::vector<int> last(4, -1);
    for (int value : seen) {
        // value / 1000 is the poster and value % 1000 its index, which must grow within each
        // poster.
        EXPECT_GT(value % 1000, last[value / 1000]);
        last[value / 1000] = value % 1000;
    }
}

TEST(SerialQueue, ShutdownRunsWhatWasPostedAndRefusesLaterWork)
{
    int ran = 0;
    SerialQueue queue("test_queue");
    for (int i = 0; i < 10; ++i)
        queue.post([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++ran;
        });
    queue.shutdown();
    // shutdown returned only after all ten sleeping closures had run.
    EXPECT_EQ(ran, 10);
    EXPECT_FALSE(queue.post([&] { ++ran; }));
    // A second shutdown is allowed and runs nothing.
    queue.shutdown();
    EXPECT_EQ(ran, 10);
}

TEST(SerialQueue, KnowsWhetherTheCallerRunsOnIt)
{
    SerialQueue queue("test_queue");
    bool inside = false;
    queue.post([&] { inside = queue.isCurrent(); });
    queue.waitUntilIdle();
    EXPECT_TRUE(inside);
    EXPECT_FALSE(queue.isCurrent());

    // The running queue is found from inside its closure, and what it posts runs after that closure.
    SerialQueue* found = nullptr;
    std::vector<int> order;
    queue.post([&] {
        found = SerialQueue::current();
        found->post([&] { order.push_back(2); });
        order.push_back(1);
    });
    queue.waitUntilIdle();
    EXPECT_EQ(found, &queue);
    // The closure's own push of 1 comes before the closure it posted to its own queue.
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
    // Outside any closure, current() is null.
    EXPECT_EQ(SerialQueue::current(), nullptr);
}
