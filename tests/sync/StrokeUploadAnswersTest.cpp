// How each answer of the ink store, and each failure before one, ends a group of the stroke upload.
#include "sync/UploadFixture.h"

#include <QTcpServer>

namespace quorvel::sync::test {
namespace {

using fakes::FakeHttpResponse;
using namespace std::chrono_literals;

// Reported when the store refuses a group four times in a row.
const SyncErrorType kGaveUp{SyncError::dataError, 0, "Fail_Stroke_Upload"};

// Each case uploads one fresh stroke against a scripted store and refresh.
TEST_F(UploadTest, EachAnswerEndsTheGroupAsItsStatusSays)
{
    struct Case {
        const char* name;
        // A scripted answer replaces the store's reply to one request. Without one, the store
        // accepts only storeToken.
        std::vector<FakeHttpResponse> answers;  // before the store's own token check
        // Outcomes for the scripted refresher, where false is a failed refresh.
        std::deque<bool> refreshes;
        QByteArray storeToken;
        int posts;
        std::vector<SyncErrorType> reported;
        // Whether the stroke ends as synchronised.
        bool marked;
        const char* resentWith = nullptr;  // the second request's Authorization
    };
    const std::vector<Case> cases{
        {"401, refresh, 200", {}, {}, "new.T0ken", 2, {}, true, "Bearer new.T0ken"},
        {"401 four times with good refreshes", {}, {}, "never", 4, {kGaveUp}, false},
        {"401, failed refresh", {}, {false}, "never", 1, {}, false},
        {"500", {FakeHttpResponse::json(500, R"({"error":"x"})")}, {}, "acc.T0ken+/=", 1,
         {{SyncError::httpResponseError, 500, ""}}, false},
        {"empty 500", {FakeHttpResponse(500)}, {}, "acc.T0ken+/=", 1, {{SyncError::httpResponseError, 500, ""}}, false},
        {"404", {FakeHttpResponse(404)}, {}, "acc.T0ken+/=", 1, {{SyncError::httpResponseError, 404, ""}}, false},
        // Qt itself tries once more on a connection closed without an answer.
        {"dropped", {FakeHttpResponse::dropped(), FakeHttpResponse::dropped()}, {}, "acc.T0ken+/=", 2,
         {{SyncError::nsError, -1, ""}}, false},
        {"empty 200", {FakeHttpResponse(200)}, {}, "acc.T0ken+/=", 1, {}, true},
        {"201 with any body", {FakeHttpResponse(201, "<html>")}, {}, "acc.T0ken+/=", 1, {}, true},
    };
    // A different page number per case keeps each case's stroke distinct from the strokes before
    // it.
    int page = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signInWithToken(kAccount, "acc.T0ken+/=");
        storeStrokes(1, "3_27_601_" + std::to_string(++page));
        for (const auto& answer : c.answers)
            server_.script("POST", inkStore_.dataPath(), answer);
        refresher_->answers = c.refreshes;
        inkStore_.accessToken = c.storeToken;
        // Clears refusals counted by the previous case, so each case starts with its full
        // allowance of refreshes.
        context_.retryCount->reset();
        completions_ = 0;
        const auto before = uploads().size();
        std::vector<SyncErrorType> reportedBefore = reports();

        startUpload();
        ASSERT_TRUE(waitForCompletion());
        // Only the uploads of this case.
        const auto requests = uploads().mid(before);
        EXPECT_EQ(requests.size(), c.posts);
        std::vector<SyncErrorType> reported = reports();
        reported.erase(reported.begin(), reported.begin() + std::ptrdiff_t(reportedBefore.size()));
        EXPECT_EQ(reported, c.reported);
        EXPECT_EQ(unsynchronized().empty(), c.marked);
        EXPECT_EQ(completions_, 1);
        if (c.resentWith && requests.size() > 1) {
            EXPECT_EQ(requests[1].header("Authorization"), c.resentWith);
        }
        // Marks whatever is left as synchronised so that the next case uploads only its own
        // stroke.
        store::markStrokesSynchronized(kAccount, unsynchronized());
        // The marking must finish before the next case stores and reads strokes.
        store::realmDBQueue().waitUntilIdle();
    }
}

TEST_F(UploadTest, AClosedPortAndATimeOutAreReportedAsTheirNetworkErrors)
{
    QTcpServer closed;
    // Port 0 gets a free port. Closing the server right away leaves that port refusing
    // connections, which gives -1004.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 port = closed.serverPort();
    closed.close();
    useInkStoreAt("http://127.0.0.1:" + std::to_string(port));
    storeStrokes(1, "3_27_601_1");
    startUpload();
    ASSERT_TRUE(waitForCompletion());
    EXPECT_EQ(reports(), (std::vector<SyncErrorType>{{SyncError::nsError, -1004, ""}}));

    useInkStoreAt(server_.address().toStdString());
    server_.script("POST", inkStore_.dataPath(), FakeHttpResponse::silent());
    completions_ = 0;
    const int bodiesSentBefore = network_.bodiesSent();
    startUpload();
    // The clock is moved only once the body has gone out, so the time-out is counted from a
    // request that was actually sent.
    ASSERT_TRUE(quorvel::test::processEventsUntil(
        [&] { return uploads().size() == 1 && network_.bodiesSent() > bodiesSentBefore; }));
    // After 59 s there is still no completion, but after 61 s there is, so the time-out falls
    // between the two.
    clock_.advance(59s);
    quorvel::test::processEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(completions_, 0);
    clock_.advance(2s);
    ASSERT_TRUE(waitForCompletion());
    EXPECT_EQ(reports().back(), (SyncErrorType{SyncError::nsError, -1001, ""}));
    // A timed-out stroke stays unsynchronised.
    EXPECT_EQ(unsynchronized().size(), 1u);
}

TEST_F(UploadTest, AHeldRefreshHoldsTheGroupAndTheCompletion)
{
    storeStrokes(1, "3_27_601_1");
    inkStore_.accessToken = "new.T0ken";
    // The refresher keeps its answer until answerWaiting() is called.
    refresher_->hold = true;
    startUpload();
    ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return refresher_->calls == 1; }));
    quorvel::test::processEventsFor(std::chrono::milliseconds(50));
    EXPECT_EQ(completions_, 0);
    refresher_->answerWaiting();
    ASSERT_TRUE(waitForCompletion());
    // The first POST is refused; the second, sent after the refresh, is accepted with new.T0ken.
    EXPECT_EQ(uploads().size(), 2);
    EXPECT_TRUE(unsynchronized().empty());
}

TEST_F(UploadTest, AnAcceptedGroupClearsTheRefreshesEarlierGroupsSpent)
{
    for (int page = 0; page < 6; ++page)
        storeStrokes(1, "3_27_601_" + std::to_string(page));
    // The first group spends two refreshes; without its 200 clearing them the second could spend one.
    for (int status : {401, 401, 200, 401, 401, 401, 200})
        server_.script("POST", inkStore_.dataPath(), FakeHttpResponse(status));
    // The six strokes are sent in two groups.
    const auto groups = startUpload();
    ASSERT_EQ(groups.size(), 2u);
    ASSERT_TRUE(waitForCompletion());
    // 3 + 4 = 7 posts and 2 + 3 = 5 refreshes; no group reaches four refusals in a row.
    EXPECT_EQ(uploads().size(), 7);
    EXPECT_EQ(refresher_->calls, 5);
    EXPECT_TRUE(reports().empty());
    EXPECT_TRUE(unsynchronized().empty());
}

TEST_F(UploadTest, WithoutAHandleOrALoginEachGroupReportsOnceAndNothingIsSent)
{
    for (int page = 0; page < 6; ++page)
        storeStrokes(1, "3_27_601_" + std::to_string(page));
    // No handle first; then the handle, but no login entry.
    ASSERT_TRUE(database().write([&] { return store::remove<store::UserHandleData>(database(), std::string(kAccount)); }));
    for (const char* missing : {"handle", "login entry"}) {
        SCOPED_TRACE(missing);
        // missing is a const char*, so it is compared as a std::string rather than by pointer.
        if (missing == std::string("login entry")) {
            // The handle is saved again, but the login entry is removed, so only the login lookup
            // fails.
            ASSERT_TRUE(store::saveUserHandleData(kAccount, kHandle, "scope", "pointer", std::nullopt, true, "c", "m"));
            loginData().removeLogin();
            defaults_->set("lastLoginAccount", std::string(kAccount));
        }
        const auto before = reports().size();
        completions_ = 0;
        startUpload();
        ASSERT_TRUE(waitForCompletion());
        const auto all = reports();
        const std::vector<SyncErrorType> reported(all.begin() + std::ptrdiff_t(before), all.end());
        // Each of the two groups reports once.
        EXPECT_EQ(reported, std::vector<SyncErrorType>(2, {SyncError::googleLoginInfoNotFoundError, 0, ""}));
    }
    // Neither pass sent any request.
    EXPECT_TRUE(server_.received().empty());
    EXPECT_EQ(unsynchronized().size(), 6u);
}

} // namespace
} // namespace quorvel::sync::test
