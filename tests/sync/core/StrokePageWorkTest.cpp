// The page reply's work on the two synchronisation queues, with real threads: the threading build runs it.
#include "sync/core/StrokePageWork.h"

#include "platform/MainQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quorvel::sync {
namespace {

using Work = StrokePageWork<std::string, int>;

// Drives StrokePageWork with a manual main queue and two real serial queues: the reply runs on
// pageQueue_, and each handed-on element runs on strokeQueue_. The end is recorded in ends_ when
// main_ is pumped.
class StrokePageWorkTest : public ::testing::Test {
protected:
    // Runs one reply of `elements` elements of three strokes each (element e's strokes are 10e, 10e+1,
    // 10e+2), with element `bad` not handed on; waits for its end.
    void runReply(std::string head, int elements, int bad = -1)
    {
        // Counting the ends before starting lets waitForEnd tell this reply's end from earlier
        // ones.
        const std::size_t before = ends_.size();
        startReply(std::move(head), elements, bad);
        waitForEnd(before);
    }

    void waitForEnd(std::size_t before)
    {
        // Spins until an end appears; pumping runs what the work posted to the main queue, which
        // is where the end callback lands.
        while (ends_.size() == before) {
            main_.pump();
            std::this_thread::yield();
        }
    }

    void startReply(std::string head, int elements, int bad = -1)
    {
        Work::start(
            pageQueue_, strokeQueue_,
            [head, elements, bad, this](const Work::HandOn& handOn) -> std::optional<std::string> {
                EXPECT_TRUE(pageQueue_.isCurrent());
                for (int e = 0; e < elements; ++e) {
                    // The bad element is never handed on, so its strokes must be missing from the
                    // collected list.
                    if (e == bad)
                        continue;
                    // Each handed-on element appends its three numbers to the one collection
                    // shared by the reply.
                    handOn([e, this](std::vector<int>& collected) {
                        EXPECT_TRUE(strokeQueue_.isCurrent());
                        for (int s = 0; s < 3; ++s)
                            collected.push_back(10 * e + s);
                    });
                }
                // An empty head stands for a reply that read nothing, so it ends with no head.
                if (head.empty())
                    return std::nullopt;
                return head;
            },
            [this](std::optional<std::string> head, std::vector<int> collected) {
                // Runs during main_.pump on the test thread, so ends_ grows in the order the pages
                // end.
                ends_.push_back({std::move(head), std::move(collected)});
            });
    }

    struct End {
        std::optional<std::string> head;
        std::vector<int> collected;
    };

    platform::ManualMainQueue main_;
    platform::SerialQueue pageQueue_{"synchronize_page_queue"};
    platform::SerialQueue strokeQueue_{"synchronize_Stroke_queue"};
    std::vector<End> ends_;
};

TEST_F(StrokePageWorkTest, ThreePagesEachEndOnceOnTheMainThreadWithTheirStrokesInElementAndStrokeOrder)
{
    runReply("p1", 2);
    // Element 1 of three is skipped, leaving elements 0 and 2.
    runReply("p2", 3, 1);
    runReply("p3", 0);
    ASSERT_EQ(ends_.size(), 3u);
    EXPECT_EQ(ends_[0].head, "p1");
    EXPECT_EQ(ends_[0].collected, (std::vector<int>{0, 1, 2, 10, 11, 12}));
    EXPECT_EQ(ends_[1].collected, (std::vector<int>{0, 1, 2, 20, 21, 22})) << "the element that failed is left out";
    EXPECT_EQ(ends_[2].head, "p3");
    EXPECT_TRUE(ends_[2].collected.empty());
    // An extra pump finds no second end for any page.
    main_.pump();
    EXPECT_EQ(ends_.size(), 3u) << "no page ends twice";
}

TEST_F(StrokePageWorkTest, AReplyThatDoesNotReadEndsWithoutAHead)
{
    runReply("", 1);
    ASSERT_EQ(ends_.size(), 1u);
    EXPECT_FALSE(ends_[0].head);
}

TEST_F(StrokePageWorkTest, TheEndWaitsForTheLastElementEvenWhileTheStrokeQueueIsBehind)
{
    std::atomic<bool> release{false};
    // A busy task holds the stroke queue, so handed-on elements pile up behind it.
    strokeQueue_.post([&] {
        while (!release)
            std::this_thread::yield();
    });
    startReply("p", 4);
    // Once the page queue is idle, the reply has returned and handed on all four elements, yet the
    // end must still wait for them.
    pageQueue_.waitUntilIdle();
    main_.pump();
    EXPECT_TRUE(ends_.empty()) << "the elements are still waiting on the stroke queue";
    release = true;
    waitForEnd(0);
    ASSERT_EQ(ends_.size(), 1u);
    // Four elements of three strokes each.
    EXPECT_EQ(ends_[0].collected.size(), 12u);
}

} // namespace
} // namespace quorvel::sync
