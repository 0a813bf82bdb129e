// Stroke pages through the engine against the fake ink store: read, stored once, then the pointer.
#include "DownloadFixture.h"

#include "gallery/WidgetTests.h"

#include <gtest/gtest.h>

#include <atomic>

namespace quorvel::sync::test {
namespace {

// Expected failure for a page or pointer that cannot be decoded: code 0 and an empty reason, as
// lastFailure() reports it in several tests below.
const SyncErrorType kDecodingError{SyncError::decodingError, 0, ""};

// Gives each test an engine on top of the download fixture, plus helpers that run one
// synchronisation and read back the ink store's page and pointer requests.
class StrokeDownloadTest : public DownloadStepsTest {
protected:
    void SetUp() override
    {
        DownloadStepsTest::SetUp();
        // The engine is made after the base SetUp, so every test starts with an engine and no run
        // yet.
        makeEngine();
    }

    // Runs one synchronisation to its end: true when it got to phase 6.
    bool run()
    {
        // Only phases added after this count are checked, so a phase 6 left from an earlier run in
        // the same test cannot end the wait early.
        const std::size_t before = phases_.size();
        engine_->startSynchronize();
        // finished is false when the wait gives up without this run reporting phase 6 as its
        // latest phase.
        const bool finished = quorvel::test::processEventsUntil(
            [&] { return phases_.size() > before && phases_.back() == 6; });
        // settle() runs even when the wait failed, so the caller sees the state after pending
        // events either way.
        settle();
        return finished;
    }

    // The ink store's traffic in order: "GET" for a page, "PUT <body>" for a pointer move.
    std::vector<std::string> traffic() const
    {
        // Only the page path and the pointer (handle) path are kept; token requests and anything
        // else are left out.
        std::vector<std::string> seen;
        for (const fakes::FakeHttpRequest& request : server_.received()) {
            // Every request on the data path is recorded by its method alone, so an upload POST on
            // that path shows here as "POST", next to the page GETs.
            if (request.path() == pages_.dataPath())
                seen.push_back(request.method.toStdString());
            else if (request.path() == pages_.handlePath())
                seen.push_back("PUT " + request.body.toStdString());
        }
        return seen;
    }
};

// Three pages are chained by their pointers: "" to p1, p1 to p2, then p2 with no more data and the
// last pointer "a+b=/".
TEST_F(StrokeDownloadTest, PagesAlternateWithPointerMovesAndEveryStrokeIsStoredSynchronisedForTheRunsAccount)
{
    // The first page holds two strokes, the first with a fractional start time; both carry the
    // default page number, which gives noteInfo "3_27_603_12".
    pages_.addReply("", dataReply({base64Of(pageText({inkStroke(1618846245000.5), inkStroke(1618846246000)}))}, true, "p1"));
    pages_.addReply("p1", dataReply({base64Of(pageText({inkStroke(1618846247000, 3)}, 13))}, true, "p2"));
    // hasMore is false here, so this is the last page read; its pointer holds characters that must
    // be escaped in the PUT body.
    pages_.addReply("p2", dataReply({base64Of(pageText({inkStroke(1618846248000)}, 14))}, false, "a+b=/"));

    ASSERT_TRUE(run());

    // Each page read is followed by its own pointer move. The last pointer is form-escaped in the
    // body: "+" becomes %2B, "=" becomes %3D and "/" becomes %2F.
    EXPECT_EQ(traffic(), (std::vector<std::string>{"GET", "PUT dataPointer=p1", "GET", "PUT dataPointer=p2", "GET",
                                                   "PUT dataPointer=a%2Bb%3D%2F"}));
    // The store keeps the pointer unescaped, so the escaping was only in transit.
    EXPECT_EQ(pages_.pointer, "a+b=/");
    // Each of the two pages with more data adds 1 and 2. The last page goes on with 3, then 4, 5,
    // 7, 8 and the final 6.
    EXPECT_EQ(phases_, (std::vector<int>{0, 1, 2, 1, 2, 3, 4, 5, 7, 8, 6}));
    EXPECT_EQ(storedState(), "finished");
    const auto strokes = allStrokes();
    // Four strokes: two from the first page and one each from the other two.
    ASSERT_EQ(strokes.size(), 4u);
    for (const auto& stroke : strokes) {
        EXPECT_EQ(stroke.account, kEngineAccount);
        EXPECT_TRUE(stroke.isSynchronized);
        EXPECT_EQ(stroke.penTipColor, 4278190080);
        // The mac is stored without the colons that inkStroke gives it.
        EXPECT_EQ(stroke.mac, "a1b2c3d4e5f6");
    }
    EXPECT_EQ(strokes[0].noteInfo, "3_27_603_12");
    // The start time 1618846245000.5 is stored as "1618846245000", with the fraction dropped.
    EXPECT_EQ(strokes[0].startTimeMilliSec, "1618846245000");
    EXPECT_EQ(strokes[0].endTimeMilliSec, "1618846245850");
    // The third stroke comes from the second page, whose page number 13 ends its noteInfo.
    EXPECT_EQ(strokes[2].noteInfo, "3_27_603_13");
    const std::string number = std::to_string(strokes[0].dataNumber);
    ASSERT_EQ(strokes[0].dotInfo.size(), 2u);
    // Dot ids are the stroke's dataNumber, a dash and the dot's index.
    EXPECT_EQ(strokes[0].dotInfo[0].id, number + "-0");
    EXPECT_EQ(strokes[0].dotInfo[1].id, number + "-1");
    // Strokes that came down must not be queued as local changes and uploaded again in the same
    // run.
    EXPECT_EQ(server_.received("POST", inkStore_.dataPath()).size(), 0) << "downloaded strokes are not sent back";
}

// Three ways a first reply carries no strokes. Each must still finish the run without any phase 1
// or 2.
TEST_F(StrokeDownloadTest, HowTheDownloadEndsWithoutMoreData)
{
    struct Case {
        const char* name;
        std::optional<QByteArray> firstReply;  // none: the store answers 404
        std::vector<std::string> traffic;
        std::vector<int> phases;
    };
    const std::vector<Case> cases{
        {"no elements, no more", dataReply({}, false, "p9"), {"GET", "PUT dataPointer=p9"}, {0, 3, 4, 5, 7, 8, 6}},
        {"no elements, no pointer", dataReply({}, false, ""), {"GET"}, {0, 3, 4, 5, 7, 8, 6}},
        {"nothing stored", std::nullopt, {"GET"}, {0, 3, 4, 5, 7, 8, 6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replies and phases are reset for each case, but server_ keeps every request, so traffic
        // is trimmed below.
        pages_.clear();
        if (c.firstReply)
            pages_.addReply("", *c.firstReply);
        phases_.clear();
        const qsizetype before = server_.received().size();
        ASSERT_TRUE(run());
        std::vector<std::string> seen = traffic();
        // Keeps only the last c.traffic.size() entries. For example, in the second case only the
        // final "GET" remains out of everything seen so far.
        seen.erase(seen.begin(), seen.end() - std::ptrdiff_t(c.traffic.size()));
        EXPECT_EQ(seen, c.traffic);
        EXPECT_EQ(phases_, c.phases);
        EXPECT_EQ(storedState(), "finished");
        EXPECT_TRUE(allStrokes().empty());
        // Proves that this case sent at least one new request, so the checks above cannot pass on
        // traffic from earlier cases alone.
        EXPECT_GT(server_.received().size(), before);
    }
}

TEST_F(StrokeDownloadTest, APageThatCannotBeReadEndsTheDownloadButTheLocalStrokesStillGoUp)
{
    // A one-page reply with more data, which the next line makes unreadable.
    QByteArray undecodable = dataReply({base64Of(pageText({inkStroke(1000)}))}, true, "p1");
    // Dropping the empty previousDataPointer member is what makes the engine refuse this reply
    // with a decoding error.
    undecodable.replace(R"("previousDataPointer":"",)", "");
    const struct {
        const char* name;
        fakes::FakeHttpResponse page;
        SyncErrorType failure;
    } cases[] = {
        {"does not decode", fakes::FakeHttpResponse::json(200, undecodable), kDecodingError},
        {"past the cap", fakes::FakeHttpResponse::streaming({QByteArray(1 << 20, ' '), 65, true}),
         {SyncError::nsError, kUnknownTransportErrorCode, ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both counts are taken before the run, so the checks below look only at this case's
        // requests.
        const std::size_t before = traffic().size();
        const qsizetype uploadsBefore = server_.received("POST", inkStore_.dataPath()).size();
        server_.script("GET", pages_.dataPath(), c.page);
        // The local stroke is stored for the engine's account and is not yet synchronised, so the
        // upload part of the run has one stroke to send.
        store::StrokeEntry local = entry("3_27_601_1");
        local.account = kEngineAccount;
        ASSERT_TRUE(store::addStrokesToDB({local}));
        phases_.clear();
        engine_->resetBackOff();  // the previous case's failed run would hold this one back

        ASSERT_TRUE(run());

        EXPECT_EQ(lastFailure(), c.failure);
        EXPECT_EQ(storedState(), "error");
        const std::vector<std::string> seen = traffic();
        // The failed page ends the download without a pointer move, but the run still goes on to
        // the upload.
        EXPECT_EQ(std::vector<std::string>(seen.begin() + std::ptrdiff_t(before), seen.end()),
                  (std::vector<std::string>{"GET", "POST"}))
            << "one GET, no pointer moves past a page never read, and the local stroke goes up";
        // Phases 1 to 3 are skipped because no page was read.
        EXPECT_EQ(phases_, (std::vector<int>{0, 4, 5, 7, 8, 6}));
        EXPECT_EQ(server_.received("POST", inkStore_.dataPath()).size() - uploadsBefore, 1);
        const auto strokes = allStrokes();
        // The uploaded local stroke is marked as synchronised even though the run as a whole ends
        // in "error".
        EXPECT_TRUE(std::all_of(strokes.begin(), strokes.end(), [](const auto& s) { return s.isSynchronized; }));
    }
}

// Each case ends on a reply with hasMore true whose next pointer is either empty or already used
// in this run.
TEST_F(StrokeDownloadTest, ANextPointerThatIsEmptyOrCameBeforeEndsTheRunWithADecodingError)
{
    const struct {
        const char* name;
        std::vector<std::pair<QByteArray, QByteArray>> replies;  // pointer, next pointer
        std::vector<std::string> traffic;
    } cases[] = {
        {"empty", {{"", ""}}, {"GET"}},
        {"the same again", {{"", "p1"}, {"p1", "p1"}}, {"GET", "PUT dataPointer=p1", "GET"}},
        {"an earlier one", {{"", "p1"}, {"p1", "p2"}, {"p2", "p1"}},
         {"GET", "PUT dataPointer=p1", "GET", "PUT dataPointer=p2", "GET"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = traffic().size();
        pages_.clear();
        for (const auto& [pointer, next] : c.replies)
            pages_.addReply(pointer, dataReply({}, true, next.toStdString()));
        engine_->resetBackOff();  // the previous case's failed run would hold this one back
        engine_->startSynchronize();
        // startSynchronize sets the stored state to "running" before it returns, since no events
        // have been processed yet.
        ASSERT_EQ(storedState(), "running");
        ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return storedState() == "error"; }));
        settle();

        EXPECT_EQ(lastFailure(), kDecodingError);
        std::vector<std::string> seen = traffic();
        // Drops the traffic from earlier cases, which traffic() still returns.
        seen.erase(seen.begin(), seen.begin() + std::ptrdiff_t(before));
        // A pointer that is rejected is never sent: in "the same again", p1 is not PUT a second
        // time.
        EXPECT_EQ(seen, c.traffic);
        // No upload is sent in any of these cases.
        EXPECT_EQ(server_.received("POST", inkStore_.dataPath()).size(), 0);
    }
}

TEST_F(StrokeDownloadTest, ABadElementOrADroppedStrokeIsReportedWhileTheRestIsStoredAndTheRunGoesOn)
{
    // The stroke has a link type but no link data, so it is dropped from its page while the page's
    // other stroke is kept.
    Stroke linkless = inkStroke(2000);
    linkless.linkType = "url";  // without link data: dropped and reported
    // Three elements: a page with one good stroke and one dropped stroke, data that is not Base64,
    // and a page that lacks the required members.
    pages_.addReply("", dataReply({base64Of(pageText({inkStroke(1000), linkless})), "not Base64!",
                                   base64Of(R"({"page":{"section":1}})")},
                                  false, "p1"));

    ASSERT_TRUE(run());

    // One report each for the dropped stroke, the bad Base64 and the unreadable page.
    EXPECT_EQ(failuresReported(), 3);
    EXPECT_EQ(lastFailure(), kDecodingError);
    ASSERT_EQ(allStrokes().size(), 1u);
    EXPECT_EQ(allStrokes()[0].startTimeMilliSec, "1000");
    // Despite the failures, the pointer still moves to p1, and the phases are those of a normal
    // last page.
    EXPECT_EQ(traffic(), (std::vector<std::string>{"GET", "PUT dataPointer=p1"}));
    EXPECT_EQ(phases_, (std::vector<int>{0, 3, 4, 5, 7, 8, 6}));
    EXPECT_EQ(storedState(), "error") << "a run with a reported failure does not end as finished";
}

TEST_F(StrokeDownloadTest, APageDeliveredAgainAfterAFailedPointerMoveAddsOnlyWhatIsNew)
{
    pages_.addReply("", dataReply({base64Of(pageText({inkStroke(1000)}))}, true, "p1"));
    pages_.addReply("p1", dataReply({base64Of(pageText({inkStroke(2000)}))}, true, "p2"));
    pages_.addReply("p2", dataReply({base64Of(pageText({inkStroke(3000)}))}, false, "a+b=/"));
    // The third pointer move is refused with 500. After the moves to p1 and p2 succeed, the stored
    // pointer stays at p2.
    pages_.moveRefusals[3] = 500;

    engine_->startSynchronize();
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return storedState() == "error"; }));
    settle();
    EXPECT_EQ(lastFailure(), (SyncErrorType{SyncError::httpResponseError, 500, ""}));
    // All three pages were stored before the refused move ended the run.
    EXPECT_EQ(allStrokes().size(), 3u);
    EXPECT_EQ(pages_.pointer, "p2");

    // The next run reads the last page again, now with another pen's stroke of the same start.
    pages_.addReply("p2", dataReply({base64Of(pageText({inkStroke(3000), inkStroke(3000, 2, "ff:ee:dd:cc:bb:aa")}))},
                                    false, "a+b=/"));
    // One failure gives a back-off of 10 seconds, since backOff(1) is 10 s, so the next tick is
    // allowed to run.
    clock_.advance(std::chrono::seconds(10));  // the next tick
    ASSERT_TRUE(run());
    const auto strokes = allStrokes();
    // The stroke starting at 3000 from the first pen is not stored again. Only the other pen's
    // stroke is new, so the count goes from 3 to 4.
    ASSERT_EQ(strokes.size(), 4u);
    EXPECT_EQ(strokes[3].mac, "ffeeddccbbaa");
    EXPECT_EQ(pages_.pointer, "a+b=/");
    EXPECT_EQ(storedState(), "finished");
}

TEST_F(StrokeDownloadTest, APageThatCannotBeStoredIsReportedAndThePointerStays)
{
    // A trigger aborts every insert into the stroke table, so storing the first page fails.
    ASSERT_TRUE(database().execute("CREATE TRIGGER refuse BEFORE INSERT ON ExtensionStrokeData "
                                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    pages_.addReply("", dataReply({base64Of(pageText({inkStroke(1000)}))}, false, "p1"));

    engine_->startSynchronize();
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return storedState() == "error"; }));
    settle();

    EXPECT_EQ(lastFailure(), (SyncErrorType{SyncError::dataError, 0, "Fail_Stroke_Download"}));
    // The page was read but could not be stored, so no pointer move is sent.
    EXPECT_EQ(traffic(), std::vector<std::string>{"GET"});
    // The run stops right after phase 0.
    EXPECT_EQ(phases_, std::vector<int>{0});
}

TEST_F(StrokeDownloadTest, ARefusedTokenIsRefreshedAndTheRepeatCarriesTheNewOne)
{
    pages_.addReply("", dataReply({base64Of(pageText({inkStroke(1000)}))}, false, ""));
    // With this token the first page request is refused, which makes the engine refresh the token.
    accountService_.accessToken = "acc.Expired";

    ASSERT_TRUE(run());

    const auto gets = server_.received("GET", pages_.dataPath());
    ASSERT_EQ(gets.size(), 2);
    // The refresh replaces accountService_.accessToken, and the repeated GET carries that new
    // value.
    EXPECT_EQ(gets[1].header("Authorization"), "Bearer " + accountService_.accessToken);
    EXPECT_EQ(accountService_.refreshes, 1);
    EXPECT_EQ(allStrokes().size(), 1u);
    EXPECT_EQ(storedState(), "finished");
}

// Ten ticks of the synchronisation timer on virtual time while the ink store refuses the stored token.
TEST_F(StrokeDownloadTest, ARefusedRefreshHoldsEveryRunUntilSignOutAndAnUnansweredOneBacksOff)
{
    pages_.addReply("", dataReply({}, false, ""));
    accountService_.accessToken = "acc.Elsewhere";  // the stored access token is no longer taken
    // Each tick starts a run, waits until it is no longer "running" and moves virtual time on by
    // 10 s. A failed ASSERT only leaves the lambda.
    const auto tenTicks = [this] {
        for (int tick = 0; tick < 10; ++tick) {
            engine_->startSynchronize();
            ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return storedState() != "running"; }));
            settle();
            clock_.advance(std::chrono::seconds(10));
        }
    };
    const auto pageRequests = [this] { return server_.received("GET", pages_.dataPath()).size(); };
    const auto tokenRequests = [this] { return server_.received("POST", "/oauth/token").size(); };

    // The service refuses the grant: one refresh, then the error stays and asks for a new sign-in.
    server_.script("POST", "/oauth/token", fakes::FakeHttpResponse::json(400, R"({"error":"invalid_grant"})"));
    tenTicks();
    EXPECT_EQ(tokenRequests(), 1);
    EXPECT_EQ(pageRequests(), 1);
    EXPECT_EQ(storedState(), "error");
    EXPECT_EQ(lastFailure(), (SyncErrorType{SyncError::refreshTokenExpiredError, 0, ""}));
    EXPECT_TRUE(engine_->isSignInNeeded());

    // Sign-out lets the next account run.
    engine_->cancelSynchronize();
    EXPECT_FALSE(engine_->isSignInNeeded());
    EXPECT_EQ(storedState(), "none");

    // The service cannot answer: runs at 0, 10, 30 and 70 seconds, each refreshing once.
    for (int i = 0; i < 4; ++i)
        server_.script("POST", "/oauth/token", fakes::FakeHttpResponse::json(503, "{}"));
    tenTicks();
    // The earlier refused run accounts for the 1 in each of these counts.
    EXPECT_EQ(pageRequests(), 1 + 4);
    EXPECT_EQ(tokenRequests(), 1 + 4);
    EXPECT_EQ(lastFailure(), (SyncErrorType{SyncError::httpResponseError, 503, ""}));
    EXPECT_FALSE(engine_->isSignInNeeded());

    // Sync now runs at once.
    server_.script("POST", "/oauth/token", fakes::FakeHttpResponse::json(503, "{}"));
    // Without this reset, the four failures above would hold this run back.
    engine_->resetBackOff();
    engine_->startSynchronize();
    EXPECT_EQ(storedState(), "running");
    ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return storedState() == "error"; }));
    // The run sends its one page request before failing on the refresh.
    EXPECT_EQ(pageRequests(), 1 + 4 + 1);
}

TEST(SyncBackOff, DoublesFromTheTickUpToTenMinutes)
{
    using std::chrono::seconds;
    // The delay is 0 with no failures. After n failures it is 10·2^(n−1) s, so 6 gives 320 s; 7
    // would give 640 s, but the delay is capped at 600 s.
    const std::vector<std::pair<int, platform::Duration>> table{
        {0, seconds(0)}, {1, seconds(10)}, {2, seconds(20)}, {3, seconds(40)}, {6, seconds(320)},
        {7, seconds(600)}, {8, seconds(600)}, {1000, seconds(600)}};
    for (const auto& [failures, delay] : table)
        EXPECT_EQ(SynchronizeURLSessionTaskHelper::backOff(failures), delay) << failures;
}

TEST_F(StrokeDownloadTest, TheFourthRefusalInARowGivesTheRequestsReason)
{
    struct Case {
        const char* name;
        bool pointer;
        const char* reason;
    };
    // The page case refuses the GET. The pointer case lets the GET through (an empty page with
    // next pointer p1) and refuses the PUT.
    for (const Case& c : {Case{"page", false, "Fail_Stroke_Download"}, Case{"pointer", true, "Fail_DataPointer_Update"}}) {
        SCOPED_TRACE(c.name);
        pages_.clear();
        pages_.addReply("", dataReply({}, false, "p1"));
        // Four refusals in a row for the request under test, each token refresh succeeding.
        const QByteArray refusedPath = c.pointer ? pages_.handlePath() : pages_.dataPath();
        for (int i = 0; i < 4; ++i)
            server_.script(c.pointer ? "PUT" : "GET", refusedPath, fakes::FakeHttpResponse::json(401, "{}"));
        const int refreshes = accountService_.refreshes;
        const qsizetype before = server_.received(c.pointer ? "PUT" : "GET", refusedPath).size();

        engine_->startSynchronize();
        ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return storedState() == "error"; }));
        settle();

        EXPECT_EQ(lastFailure(), (SyncErrorType{SyncError::dataError, 0, c.reason}));
        // Four refusals in a row get three refreshes; the fourth refusal ends the run with the
        // failing request's reason.
        EXPECT_EQ(accountService_.refreshes - refreshes, 3);
        EXPECT_EQ(server_.received(c.pointer ? "PUT" : "GET", refusedPath).size() - before, 4);
        // Resets the stored state so the next case can start. The 10 s advance lets the
        // one-failure back-off pass.
        defaults_->set(shell::defaultsKey::inkServerSynchronizeState, std::string("none"));
        clock_.advance(std::chrono::seconds(10));  // the next tick
    }
}

TEST_F(StrokeDownloadTest, ACancelWhileAPageIsConvertedWritesNothingAndMovesNoPointer)
{
    pages_.addReply("", dataReply({base64Of(pageText({inkStroke(1000), inkStroke(2000)}))}, true, "p1"));
    // Atomic because the blocking task reads it on the stroke queue's thread while the test thread
    // sets it.
    std::atomic<bool> release{false};
    // Blocks the stroke queue, so the page's conversion waits behind this task until release is
    // set.
    strokeQueue_.post([&] {
        while (!release)
            std::this_thread::yield();
    });
    const SyncRun run = makeRun();
    steps_->getUserStrokeDataFromInkServer(run);
    // Waits until the page has been read and its one element has been handed on.
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return traced().find("stroke page: elements 1") != std::string::npos; }));
    pageQueue_.waitUntilIdle();  // the element waits on the stroke queue
    // The cancel comes while the element is still waiting on the blocked stroke queue, before any
    // stroke has been written.
    base_.cancel();
    release = true;
    strokeQueue_.waitUntilIdle();
    settle();

    EXPECT_TRUE(allStrokes().empty());
    // No end and no report are given for the cancelled run, and the pointer is not moved.
    EXPECT_TRUE(ends_.empty());
    EXPECT_TRUE(reports_.empty());
    EXPECT_TRUE(server_.received("PUT", pages_.handlePath()).isEmpty());
}

} // namespace
} // namespace quorvel::sync::test
