/*
 * Tests a membership count for a group of tasks. enter() hands out a Membership, and leave() or
 * destroying the Membership gives the place back. notify() queues its callback on the main queue
 * once no member is left. The fixture owns a ManualMainQueue, so queued callbacks run only when
 * firedAfterPump pumps it, which lets each test check that nothing ran inside notify or leave. The
 * cases cover copies of one Membership, extra and unmatched leaves, a group replaced while an old
 * member is still out, and leaves racing on eight threads.
 */
#include "sync/core/TaskGroup.h"

#include "platform/MainQueue.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace quorvel::sync {
namespace {

class TaskGroupTest : public ::testing::Test {
protected:
    // Notifies into `fired` and answers how often the notification ran once the main queue is pumped.
    int firedAfterPump()
    {
        main_.pump();
        return fired_;
    }
    // Every callback made here bumps the one fired_ counter, so a test that notifies twice can
    // tell whether the second notification ran.
    std::function<void()> countFired()
    {
        return [this] { ++fired_; };
    }

    // Work queued on it runs only inside pump(), on the test's own thread.
    platform::ManualMainQueue main_;
    int fired_ = 0;
};

TEST_F(TaskGroupTest, AnEmptyGroupNotifiesAtOnceOnTheMainQueue)
{
    const auto group = TaskGroup::make();
    group->notify(countFired());
    EXPECT_EQ(fired_, 0) << "queued, not run inside notify";
    EXPECT_EQ(firedAfterPump(), 1);
}

TEST_F(TaskGroupTest, TheNotificationRunsOnceWhenTheLastMemberLeaves)
{
    const auto group = TaskGroup::make();
    TaskGroup::Membership first = group->enter();
    TaskGroup::Membership second = group->enter();
    group->notify(countFired());
    first.leave();
    EXPECT_EQ(firedAfterPump(), 0);
    {
        TaskGroup::Membership copy = second;  // copies share one place
        second.leave();
        // Leaving through one copy ends the place for both, so copy's destruction at the closing
        // brace must not count a second leave; the single notification below shows it didn't.
        EXPECT_FALSE(copy.isMember());
    }
    EXPECT_EQ(firedAfterPump(), 1);
    group->notify(countFired());
    EXPECT_EQ(firedAfterPump(), 1) << "a second notify is ignored";
}

TEST_F(TaskGroupTest, AMembershipDroppedWithoutLeavingStillLeavesOnce)
{
    const auto group = TaskGroup::make();
    static_cast<void>(group->enter());  // dropped at once
    { auto held = group->enter(); }
    // The discarded temporary and the scoped one both gave their places back on destruction, so
    // the count goes from 2 back to 0.
    EXPECT_EQ(group->memberCount(), 0u);
}

TEST_F(TaskGroupTest, ExtraLateAndReplacedGroupLeavesChangeNothing)
{
    auto group = TaskGroup::make();
    TaskGroup::Membership member = group->enter();
    TaskGroup::Membership stays = group->enter();
    member.leave();
    member.leave();  // extra
    TaskGroup::Membership{}.leave();  // unmatched: belongs to no group
    // Of the two entries only member's place was given back; the repeated leave and the groupless
    // leave left stays in place: 2 - 1 = 1.
    EXPECT_EQ(group->memberCount(), 1u);

    group->notify(countFired());
    stays.leave();
    EXPECT_EQ(firedAfterPump(), 1);
    TaskGroup::Membership late = group->enter();  // after the notification: it never runs again
    late.leave();
    EXPECT_EQ(firedAfterPump(), 1);

    // The owner replaces the group while a member of the old one is still out.
    auto old = TaskGroup::make();
    TaskGroup::Membership straggler = old->enter();
    // straggler still belongs to old, so its leave below must change only old's count and must not
    // touch the new group.
    group = TaskGroup::make();
    TaskGroup::Membership current = group->enter();
    group->notify(countFired());
    straggler.leave();
    // current is still in, so the straggler's leave left the new group at 1 and nothing fired;
    // fired_ reaches 2 only after current leaves.
    EXPECT_EQ(group->memberCount(), 1u);
    EXPECT_EQ(firedAfterPump(), 1);
    current.leave();
    EXPECT_EQ(firedAfterPump(), 2);
}

TEST_F(TaskGroupTest, MembersLeavingOnManyThreadsNotifyExactlyOnce)
{
    const auto group = TaskGroup::make();
    std::vector<TaskGroup::Membership> members;
    // 64 places, each left twice below, once through a copy and once through the original. Thread
    // t takes indices t, t+8, t+16, and so on, so no index is handled by two threads.
    for (int i = 0; i < 64; ++i)
        members.push_back(group->enter());
    group->notify(countFired());
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&members, t] {
            for (int i = t; i < 64; i += 8) {
                TaskGroup::Membership copy = members[i];
                copy.leave();
                // Already left through the copy, so this second leave must change nothing.
                members[i].leave();
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    // 128 leave calls raced across eight threads, and still exactly one notification was queued.
    EXPECT_EQ(firedAfterPump(), 1);
}

} // namespace
} // namespace quorvel::sync
