/*
 * Checks StrokeUploadQueue, which takes upload groups with an address and a task-group membership,
 * builds each group's body on a serial build queue and sends one request at a time. The fixture's
 * build callback records which groups were built and how many are built but not yet finished. Its
 * send callback stores each request so the test can end it by hand. settle drains the build queue
 * and the main queue until both are quiet. The tests cover the one-in-flight limit, skipping a
 * request when the body is empty, and stopping when the shared context is cancelled.
 */
#include "sync/core/StrokeUploadQueue.h"

#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>

namespace quorvel::sync {
namespace {

UploadGroup groupOf(std::int64_t number)
{
    // Each group holds one element whose only data number is `number`, so bodies and requests can
    // be matched back to groups.
    return {UploadItem{SendingElement{"1_2_3_4", {number}, "d"}, PageAddress{1, 2, 3, 4}}};
}

// Groups whose bodies are built on a real queue and whose requests the test ends by hand.
class UploadQueueTest : public ::testing::Test {
protected:
    struct Sent {
        std::string address;
        UploadGroupBody body;
        TaskGroup::Membership membership;
        std::function<void()> finished;
    };

    std::shared_ptr<StrokeUploadQueue> makeQueue()
    {
        return StrokeUploadQueue::make(
            context_, buildQueue_,
            [this](const UploadGroup& group) -> std::optional<UploadGroupBody> {
                // unfinished_ counts groups built but not yet ended, and its high mark shows how
                // far building runs ahead of sending.
                const std::int64_t number = group.at(0).element.dataNumbers.at(0);
                std::lock_guard lock(mutex_);
                built_.insert(number);
                ++unfinished_;
                highestUnfinished_ = std::max(highestUnfinished_, unfinished_);
                // Groups listed in empty_ build to nothing and are not counted as unfinished.
                if (empty_.contains(number)) {
                    --unfinished_;
                    return std::nullopt;
                }
                return UploadGroupBody{std::make_shared<std::string>("g" + std::to_string(number)), {number}};
            },
            [this](const std::string& address, UploadGroupBody body, TaskGroup::Membership membership,
                   std::function<void()> finished) {
                sent_.push_back({address, std::move(body), std::move(membership), std::move(finished)});
            });
    }

    // Runs the build queue and the main queue until neither has work left.
    void settle()
    {
        // Building may post to main, and main may post more building, so the loop repeats until a
        // pump runs nothing.
        do
            buildQueue_.waitUntilIdle();
        while (main_.pump() > 0);
    }

    // Ends the request in flight; the group leaves when `leave` says so.
    void finishRequest(std::size_t index, bool leave = true)
    {
        {
            std::lock_guard lock(mutex_);
            // Ending the request also ends this group's unfinished count.
            --unfinished_;
        }
        sent_.at(index).finished();
        if (leave)
            sent_.at(index).membership.leave();
        settle();
    }

    std::size_t builtCount()
    {
        std::lock_guard lock(mutex_);
        return built_.size();
    }

    platform::ManualMainQueue main_;
    platform::SerialQueue buildQueue_{"synchronize_Stroke_queue"};
    StrokeUploadContext context_;
    std::mutex mutex_;
    std::set<std::int64_t> built_;
    std::set<std::int64_t> empty_;
    int unfinished_ = 0;
    int highestUnfinished_ = 0;
    std::vector<Sent> sent_;
};

TEST_F(UploadQueueTest, OneRequestInFlightAndAtMostTheNextGroupBuilt)
{
    const auto queue = makeQueue();
    const auto group = TaskGroup::make();
    for (std::int64_t number = 0; number < 4; ++number)
        queue->add(groupOf(number), "https://ink/handle/7/data", group->enter());
    int completions = 0;
    group->notify([&] { ++completions; });
    settle();

    ASSERT_EQ(sent_.size(), 1u);
    EXPECT_EQ(*sent_[0].body.json, "g0");
    EXPECT_EQ(sent_[0].address, "https://ink/handle/7/data");
    // Group 0 is in flight and group 1 is built and waiting; groups 2 and 3 are not yet built.
    EXPECT_EQ(builtCount(), 2u) << "the next group waits built; the rest wait unbuilt";
    EXPECT_EQ(queue->waitingCount(), 2u);

    for (std::size_t k = 0; k < 4; ++k) {
        ASSERT_EQ(sent_.size(), k + 1);
        EXPECT_EQ(sent_[k].body.dataNumbers, std::vector<std::int64_t>{static_cast<std::int64_t>(k)});
        finishRequest(k);
    }
    // At most one group in flight plus one built ahead.
    EXPECT_EQ(highestUnfinished_, 2);
    // notify fires once, after all four memberships have left.
    EXPECT_EQ(completions, 1);
}

TEST_F(UploadQueueTest, TheNextRequestWaitsForTheFinalOutcomeNotForTheMembership)
{
    const auto queue = makeQueue();
    const auto group = TaskGroup::make();
    queue->add(groupOf(0), "a", group->enter());
    queue->add(groupOf(1), "a", group->enter());
    settle();
    finishRequest(0, false);  // accepted: its marks still hold the place
    ASSERT_EQ(sent_.size(), 2u);
    // Finishing request 0 let request 1 go out even though membership 0 has not left.
    EXPECT_EQ(group->memberCount(), 2u);
    sent_[0].membership.leave();
    EXPECT_EQ(group->memberCount(), 1u);
}

TEST_F(UploadQueueTest, AGroupWithNothingToSendLeavesWithoutARequest)
{
    // Group 1 builds to nothing, so after group 0 ends, group 2 becomes the second request and
    // group 1's membership leaves without one.
    empty_ = {1};
    const auto queue = makeQueue();
    const auto group = TaskGroup::make();
    for (std::int64_t number = 0; number < 3; ++number)
        queue->add(groupOf(number), "a", group->enter());
    settle();
    finishRequest(0);
    ASSERT_EQ(sent_.size(), 2u);
    EXPECT_EQ(*sent_[1].body.json, "g2");
    EXPECT_EQ(group->memberCount(), 1u);
}

TEST_F(UploadQueueTest, AfterACancelNothingMoreIsBuiltOrSentAndEveryGroupLeaves)
{
    const auto queue = makeQueue();
    const auto group = TaskGroup::make();
    for (std::int64_t number = 0; number < 4; ++number)
        queue->add(groupOf(number), "a", group->enter());
    int completions = 0;
    group->notify([&] { ++completions; });
    settle();
    // Cancels with group 0 in flight and group 1 already built.
    context_.cancel();
    finishRequest(0);
    queue->add(groupOf(9), "a", group->enter());
    settle();
    // Group 1 is never sent and group 9 is never built, yet every membership leaves, so notify
    // still fires once.
    EXPECT_EQ(sent_.size(), 1u);
    EXPECT_EQ(builtCount(), 2u);
    EXPECT_EQ(queue->waitingCount(), 0u);
    EXPECT_EQ(group->memberCount(), 0u);
    EXPECT_EQ(completions, 1);
}

} // namespace
} // namespace quorvel::sync
