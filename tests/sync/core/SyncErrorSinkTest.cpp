/*
 * Checks the sync error sink. inkServerSyncErrorHandler keeps a failure as JSON bytes in user
 * defaults, sets the stored state to error, stamps the failure time from the given clock and posts
 * a state notification on the calling thread. getInkServerSyncErrorReason reads the kept record
 * back into display text through a text lookup. isSyncErrorOccued reports whether the stored state
 * is exactly the error string. Each test gets fresh in-memory defaults, a manual clock and a
 * notification center of its own, so nothing carries between tests.
 */
#include "sync/core/SyncErrorSink.h"

#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <mutex>
#include <map>
#include <thread>
#include <vector>

namespace quorvel::sync {
namespace {

using namespace std::chrono_literals;

// Fresh in-memory defaults, a manual clock and an observer of the state notification on a center of its own.
class SinkTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The observer counts posts and remembers the posted state and the posting thread; a state
        // that is not a string shows as "?".
        observer_ = platform::ScopedObserver(notifications_,
                                             "inkServerSynchronizeStateChanged",
                                             [this](const platform::Notification& posted) {
                                                 std::lock_guard lock(mutex_);
                                                 ++posts_;
                                                 lastState_ = platform::valueAs<std::string>(
                                                                  posted.userInfo.at("syncState"))
                                                                  .value_or("?");
                                                 postedOn_ = std::this_thread::get_id();
                                             });
    }

    platform::UserDefaults& defaults() { return defaults_; }

    std::string keptRecord() const
    {
        const auto bytes = platform::valueAs<std::vector<std::uint8_t>>(defaults_.value("inkServerSynchronize_FailReaseon"));
        return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
    }

    platform::InMemoryUserDefaults defaults_;
    // A manual clock at a fixed start, so stamps can be compared exactly with now().
    platform::ManualScheduler clock_{platform::Timestamp(1700000000000ms)};
    std::mutex mutex_;  // the observer runs on every posting thread
    int posts_ = 0;
    std::string lastState_;
    std::thread::id postedOn_;
    platform::NotificationCenter notifications_;
    platform::ScopedObserver observer_;
};

TEST_F(SinkTest, KeepsTheFailureAsBytesSetsErrorStampsAndPostsOnTheCallingThread)
{
    inkServerSyncErrorHandler(SyncError::nsError, -1009, "", defaults_, clock_, notifications_);

    // Compared as parsed JSON, so key order and spacing don't matter.
    EXPECT_EQ(json::parse(keptRecord()), json::parse(R"({"errorType":"nsError","errorCode":-1009,"errorReason":""})"));
    EXPECT_EQ(defaults().stringForKey("inkServerSynchronizeState"), "error");
    EXPECT_EQ(defaults().dateForKey("lastSynchronizedDate_Fail"), clock_.now());
    EXPECT_EQ(posts_, 1);
    EXPECT_EQ(lastState_, "error");
    // The post is synchronous, on the thread that called the handler.
    EXPECT_EQ(postedOn_, std::this_thread::get_id());
}

TEST_F(SinkTest, ACancelledRequestChangesNothing)
{
    defaults().set("inkServerSynchronizeState", std::string("running"));
    // An nsError with code -999, given through the SyncErrorType overload, leaves the record,
    // state, stamp and notifications as they were.
    inkServerSyncErrorHandler(SyncErrorType{SyncError::nsError, -999, ""}, defaults_, clock_, notifications_);

    EXPECT_EQ(keptRecord(), "<none>");
    EXPECT_EQ(defaults().stringForKey("inkServerSynchronizeState"), "running");
    EXPECT_FALSE(defaults().dateForKey("lastSynchronizedDate_Fail"));
    EXPECT_EQ(posts_, 0);
}

TEST_F(SinkTest, TheLastFailureWins)
{
    inkServerSyncErrorHandler(SyncError::httpResponseError, 500, "", defaults_, clock_, notifications_);
    // Advancing the clock proves the second call rewrites the stamp.
    clock_.advance(5s);
    inkServerSyncErrorHandler(SyncError::dataError, 0, "Fail_Stroke_Upload", defaults_, clock_, notifications_);

    EXPECT_EQ(json::parse(keptRecord()),
              json::parse(R"({"errorType":"dataError","errorCode":0,"errorReason":"Fail_Stroke_Upload"})"));
    EXPECT_EQ(defaults().dateForKey("lastSynchronizedDate_Fail"), clock_.now());
    EXPECT_EQ(posts_, 2);
}

TEST_F(SinkTest, ConcurrentFailuresEachRunWholeAndOneOfThemIsKept)
{
    // Eight threads make a thousand calls each, every call with a distinct code.
    constexpr int kThreads = 8;
    constexpr int kCalls = 1000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < kCalls; ++i)
                inkServerSyncErrorHandler(SyncError::httpResponseError, t * kCalls + i, "", defaults_, clock_, notifications_);
        });
    for (std::thread& thread : threads)
        thread.join();

    // Read after the joins; every call posted once.
    EXPECT_EQ(posts_, kThreads * kCalls);
    SyncErrorType kept;
    std::string why;
    // The kept bytes must parse as one whole record whose code came from one of the calls.
    ASSERT_TRUE(readJson(json::parse(keptRecord()), kept, why)) << why;
    EXPECT_EQ(kept.errorType, SyncError::httpResponseError);
    EXPECT_GE(kept.errorCode, 0);
    EXPECT_LT(kept.errorCode, kThreads * kCalls);
}

// Texts as a table would give them; keys without one come back as themselves.
std::string fakeText(std::string_view key)
{
    // "%d" and "%@" mark where the sink puts the code and the reason's own text.
    static const std::map<std::string, std::string, std::less<>> texts{
        {"Error_InkServer_networkOffline", "offline"},
        {"Error_InkServer_cannotConnectToServer", "no server"},
        {"Error_InkServer_connectionTimeOut", "timed out"},
        {"Error_InkServer_undefined_errorCode", "code %d"},
        {"Error_InkServer_synchronize_Fail_exceededRetryCount", "gave up on %@"},
        {"Error_InkServer_loginInfoNotFound", "no login"},
        {"Fail_Stroke_Upload", "stroke upload"},
    };
    const auto found = texts.find(key);
    // A key missing from the table comes back as itself, which shows which key the sink asked for.
    return found != texts.end() ? found->second : std::string(key);
}

TEST_F(SinkTest, ReasonTextFollowsTheKeptFailure)
{
    // nsError -1009, -1004 and -1001 each get their own text, while other codes of either nsError
    // or httpResponseError fill the undefined-code text. A dataError's reason is looked up and put
    // into the retry text, except that "bogus" becomes "Undefined". The login error ignores its
    // code and reason, and the last two types ask for keys the fake table lacks.
    const struct {
        SyncError type;
        std::int64_t code;
        const char* reason;
        const char* text;
    } cases[] = {
        {SyncError::nsError, -1009, "", "offline"},
        {SyncError::nsError, -1004, "", "no server"},
        {SyncError::nsError, -1001, "", "timed out"},
        {SyncError::nsError, -1, "", "code -1"},
        {SyncError::nsError, -1003, "", "code -1003"},
        {SyncError::httpResponseError, 500, "", "code 500"},
        {SyncError::httpResponseError, 1234567, "", "code 1234567"},
        {SyncError::httpResponseError, -1, "", "code -1"},
        {SyncError::dataError, 0, "Fail_Stroke_Upload", "gave up on stroke upload"},
        {SyncError::dataError, 0, "Fail_Metadata_Update", "gave up on Fail_Metadata_Update"},
        {SyncError::dataError, 0, "bogus", "gave up on Undefined"},
        {SyncError::googleLoginInfoNotFoundError, 7, "x", "no login"},
        {SyncError::decodingError, 0, "", "Error_InkServer_decodingError"},
        {SyncError::refreshTokenExpiredError, 0, "", "Error_InkServer_refreshToken_expired"},
    };
    for (const auto& c : cases) {
        // Each case overwrites the record, so the reason always reflects this case alone.
        inkServerSyncErrorHandler(c.type, c.code, c.reason, defaults_, clock_, notifications_);
        EXPECT_EQ(getInkServerSyncErrorReason(defaults_, fakeText), c.text) << text(c.type) << " " << c.code;
    }
}

TEST_F(SinkTest, AnUnreadableRecordIsAnUndefinedError)
{
    // With nothing stored, the fixed fallback text is returned.
    EXPECT_EQ(getInkServerSyncErrorReason(defaults_, fakeText), "Undefined Error");
    const auto bytes = [](std::string_view text) { return std::vector<std::uint8_t>(text.begin(), text.end()); };
    // A string instead of bytes, an unknown errorType, a missing errorReason, a quoted code and
    // non-JSON all read as undefined.
    for (const platform::Value& stored : {
             platform::Value(std::string(R"({"errorType":"nsError","errorCode":-1009,"errorReason":""})")),
             platform::Value(bytes(R"({"errorType":"timeout","errorCode":-1009,"errorReason":""})")),
             platform::Value(bytes(R"({"errorType":"nsError","errorCode":-1009})")),
             platform::Value(bytes(R"({"errorType":"nsError","errorCode":"-1009","errorReason":""})")),
             platform::Value(bytes("not json")),
         }) {
        defaults().set("inkServerSynchronize_FailReaseon", stored);
        EXPECT_EQ(getInkServerSyncErrorReason(defaults_, fakeText), "Undefined Error");
    }
}

TEST_F(SinkTest, TheKeptTextOutlivesALaterSuccess)
{
    inkServerSyncErrorHandler(SyncError::nsError, -1009, "", defaults_, clock_, notifications_);
    // A later finished state leaves the kept record alone, so the text stays.
    defaults().set("inkServerSynchronizeState", std::string("finished"));
    EXPECT_EQ(getInkServerSyncErrorReason(defaults_, fakeText), "offline");
}

TEST_F(SinkTest, OnlyTheStoredStateErrorStopsARun)
{
    EXPECT_FALSE(isSyncErrorOccued(defaults_));
    // The other states, a capitalised "Error" and a non-string value are all not errors.
    for (const platform::Value& stored : {platform::Value(std::string("none")), platform::Value(std::string("running")),
                                          platform::Value(std::string("finished")), platform::Value(std::string("Error")),
                                          platform::Value(std::int64_t{3})}) {
        defaults().set("inkServerSynchronizeState", stored);
        EXPECT_FALSE(isSyncErrorOccued(defaults_));
    }
    inkServerSyncErrorHandler(SyncError::httpResponseError, 500, "", defaults_, clock_, notifications_);
    EXPECT_TRUE(isSyncErrorOccued(defaults_));
}

} // namespace
} // namespace quorvel::sync
