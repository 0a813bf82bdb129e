/*
 * Tests handleUnauthorized, which handles a 401 answer. It asks a shared token refresh to run,
 * repeats the request through the main queue when the refresh succeeds, and otherwise ends the
 * request. ScriptedRefresher holds every refresh callback until the test calls answer, so a test
 * can stack several 401s on one refresh, answer from another thread, or drop the callbacks
 * unanswered. Each request's repeat closure carries a TaskGroup membership, so the tests can check
 * that the place is kept through the refresh and given back whatever the outcome. The context's
 * retry counter limits repeats per kind, and reaching the limit is reported through the reporter.
 */
#include "sync/core/UnauthorizedRule.h"

#include "platform/MainQueue.h"
#include "sync/core/TaskGroup.h"

#include <gtest/gtest.h>

#include <mutex>
#include <thread>
#include <vector>

namespace quorvel::sync {
namespace {

// The engine's refresh, scripted: answers wait until the test gives them.
class ScriptedRefresher final : public TokenRefresher {
public:
    // Only counts the call and keeps the callback; nothing answers until answer() or
    // dropUnanswered() runs.
    void refresh(std::function<void(bool)> done) override
    {
        std::lock_guard lock(mutex);
        ++calls;
        pending.push_back(std::move(done));
    }
    void answer(bool refreshed)
    {
        std::vector<std::function<void(bool)>> answered;
        {
            std::lock_guard lock(mutex);
            // The callbacks are swapped out under the lock and called after it is released. A
            // callback that starts another refresh can then lock this non-recursive mutex again
            // without deadlock.
            answered.swap(pending);
        }
        for (auto& done : answered)
            done(refreshed);
    }
    void dropUnanswered()
    {
        std::lock_guard lock(mutex);
        // Destroys the callbacks without calling them, like a refresh that never answers; the test
        // then checks that the request still ends.
        pending.clear();
    }

    std::mutex mutex;
    int calls = 0;
    std::vector<std::function<void(bool)>> pending;
};

class UnauthorizedRuleTest : public ::testing::Test {
protected:
    UnauthorizedRuleTest()
    {
        // The scripted refresher sits behind the shared refresh, which lets 401s that arrive
        // together wait on one refresh call.
        context_.refresher = std::make_shared<SharedTokenRefresh>(refresher_);
        context_.reporter = [this](const SyncErrorType& error) { reports_.push_back(error); };
    }

    // A 401 answer of one request that holds a place in `group`.
    void unauthorized(const std::shared_ptr<TaskGroup>& group)
    {
        // The membership is moved into the repeat closure, so the place lasts as long as that
        // closure. The counts of 0 after each outcome show the rule releases it whether the
        // request is repeated, ended or dropped.
        handleUnauthorized(
            context_, [this, member = group->enter()] { ++repeats_; }, [this] { ++ends_; });
    }

    platform::ManualMainQueue main_;
    std::shared_ptr<ScriptedRefresher> refresher_ = std::make_shared<ScriptedRefresher>();
    StrokeUploadContext context_;
    std::vector<SyncErrorType> reports_;
    int repeats_ = 0;
    int ends_ = 0;
};

TEST_F(UnauthorizedRuleTest, ARefreshedRequestIsRepeatedAndCountsOnce)
{
    const auto group = TaskGroup::make();
    unauthorized(group);
    EXPECT_EQ(refresher_->calls, 1);
    EXPECT_EQ(group->memberCount(), 1u) << "the place is held across the refresh";
    refresher_->answer(true);
    main_.pump();
    EXPECT_EQ(repeats_, 1);
    // One successful refresh counts one retry for the request's kind.
    EXPECT_EQ(context_.retryCount->count(), 1);
    EXPECT_EQ(group->memberCount(), 0u);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(UnauthorizedRuleTest, AtTheLimitTheKindGivesUpWithItsReason)
{
    context_.retryCount = std::make_shared<RetryCounter>(SyncFailDataEnum::metadataUpdateFail, false);
    const auto group = TaskGroup::make();
    for (int answer = 0; answer < 3; ++answer) {
        unauthorized(group);
        refresher_->answer(true);
        main_.pump();
    }
    context_.retryCount->accepted();  // the metadata update keeps its count over an accepted answer
    unauthorized(group);
    // The first three 401s each got a refresh and a repeat. The fourth came after the limit was
    // reached, so it ended without a refresh: 3 calls, 3 repeats, 1 end, and one report naming the
    // kind.
    EXPECT_EQ(refresher_->calls, 3);
    EXPECT_EQ(repeats_, 3);
    EXPECT_EQ(ends_, 1);
    ASSERT_EQ(reports_.size(), 1u);
    EXPECT_EQ(reports_[0], (SyncErrorType{SyncError::dataError, 0, "Fail_Metadata_Update"}));
    EXPECT_EQ(group->memberCount(), 0u);
}

TEST_F(UnauthorizedRuleTest, AFailedOrDroppedRefreshEndsTheRequestWithoutAReportOfItsOwn)
{
    const auto group = TaskGroup::make();
    unauthorized(group);
    refresher_->answer(false);
    main_.pump();
    unauthorized(group);
    refresher_->dropUnanswered();
    main_.pump();
    EXPECT_EQ(repeats_, 0);
    EXPECT_EQ(ends_, 2);
    // Neither a failed nor a dropped refresh counts against the retry limit.
    EXPECT_EQ(context_.retryCount->count(), 0);
    EXPECT_TRUE(reports_.empty());
    EXPECT_EQ(group->memberCount(), 0u);
}

TEST_F(UnauthorizedRuleTest, RequestsRefusedTogetherShareOneRefreshAndEachCountsIt)
{
    context_.retryCount->refreshed();
    context_.retryCount->refreshed();  // two refreshes spent already
    const auto group = TaskGroup::make();
    // The second 401 arrives while the first refresh is still unanswered, so both wait on the same
    // one.
    unauthorized(group);
    unauthorized(group);
    EXPECT_EQ(refresher_->calls, 1) << "the refresh token is spent once";
    refresher_->answer(true);
    main_.pump();
    EXPECT_EQ(repeats_, 2);
    // Each repeated request counts the shared refresh: 2 already spent, plus 1 for each of the two
    // requests, gives 4.
    EXPECT_EQ(context_.retryCount->count(), 4);
    unauthorized(group);  // a further 401 of the kind gives up at once
    EXPECT_EQ(reports_.size(), 1u);
    context_.retryCount->accepted();
    // The default counter resets on an accepted answer, unlike the metadata update counter in the
    // limit test.
    EXPECT_EQ(context_.retryCount->count(), 0);
}

TEST_F(UnauthorizedRuleTest, AfterACancelARefreshRepeatsAndReportsNothing)
{
    const auto group = TaskGroup::make();
    unauthorized(group);
    // Cancelling before the answer means the successful refresh neither repeats nor reports. Even
    // a later request past the retry limit then ends without a report.
    context_.cancel();
    refresher_->answer(true);
    main_.pump();
    context_.retryCount->refreshed();
    context_.retryCount->refreshed();
    context_.retryCount->refreshed();
    unauthorized(group);
    EXPECT_EQ(repeats_, 0);
    EXPECT_EQ(ends_, 2);
    EXPECT_TRUE(reports_.empty());
}

TEST_F(UnauthorizedRuleTest, ARefreshAnsweredOnAnotherThreadRepeatsOnTheMainQueue)
{
    const auto group = TaskGroup::make();
    unauthorized(group);
    unauthorized(group);
    std::thread([this] { refresher_->answer(true); }).join();
    // The answer came off the main thread, so both repeats wait in the main queue until it is
    // pumped.
    EXPECT_EQ(repeats_, 0);
    main_.pump();
    EXPECT_EQ(repeats_, 2);
    EXPECT_FALSE(context_.refresher->isRefreshing());
}

} // namespace
} // namespace quorvel::sync
