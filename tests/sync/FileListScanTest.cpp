// The file storage's list, page by page, and how each of its answers ends a scan.
#include "sync/AudioFixture.h"

#include "fakes/TraceCapture.h"

namespace quorvel::sync::test {
namespace {

using fakes::FakeHttpResponse;

// The "NotDowloaded Files: …" and "NotUploaded Files: …" lines of the trace.
std::vector<std::string> tracedFileLists(const fakes::TraceCapture& trace)
{
    // Copies the trace lines in their own order but keeps only the two file-list lines. The check
    // below then ignores every other trace line.
    std::vector<std::string> lists;
    for (const std::string& line : trace.lines())
        if (line.starts_with("NotDowloaded Files:") || line.starts_with("NotUploaded Files:"))
            lists.push_back(line);
    return lists;
}

// Each step runs its own complete list scan. The upload step does not reuse the pages the download
// step already fetched.
TEST_F(AudioTest, AScanGathersEveryPageAndTheNextScanStartsAtTheFirst)
{
    // Three pages chained by tokens. The first request carries no token, each page names the token
    // of the next, and an empty token ends the scan. The last token holds '+', '/' and '=', so its
    // request target shows it percent-encoded as a%2Bb%2Fc%3D.
    storage_.pages = {{"", {"1_000000000001.m4a", "2_000000000002.m4a"}, "t1"},
                      {"t1", {"3_000000000003.m4a"}, "a+b/c="},
                      {"a+b/c=", {"4_000000000004.m4a"}, ""}};
    // "2" is both stored and local, so it is neither downloaded nor uploaded. "5" exists only
    // locally, so it is the only upload.
    recording("2_000000000002.m4a");
    recording("5_000000000005.m4a");
    fakes::TraceCapture trace;

    ASSERT_TRUE(runDownloadStep());
    EXPECT_EQ(listTargets(), (QList<QByteArray>{"/storage/v1/file", "/storage/v1/file?nextPageToken=t1",
                                                "/storage/v1/file?nextPageToken=a%2Bb%2Fc%3D"}));
    // Downloads are the stored names that are missing locally, in page order: 1, 3 and 4. Name 2
    // is skipped.
    EXPECT_EQ(downloads_,
              (std::vector<std::string>{"1_000000000001.m4a", "3_000000000003.m4a", "4_000000000004.m4a"}));

    ASSERT_TRUE(runUploadStep());
    // mid(3) skips the three download requests. The upload scan starts again at the first page
    // instead of going on from the last token.
    EXPECT_EQ(listTargets().mid(3), (QList<QByteArray>{"/storage/v1/file", "/storage/v1/file?nextPageToken=t1",
                                                       "/storage/v1/file?nextPageToken=a%2Bb%2Fc%3D"}));
    EXPECT_EQ(storage_.addressRequests(), std::vector<std::string>{"5_000000000005.m4a"});
    // Each scan traces its list once as one line ending in a newline. The download line lists the
    // three names not downloaded and the upload line lists the one local-only name.
    EXPECT_EQ(tracedFileLists(trace), (std::vector<std::string>{
                                R"(NotDowloaded Files: ["1_000000000001.m4a", "3_000000000003.m4a", "4_000000000004.m4a"])"
                                "\n",
                                "NotUploaded Files: [\"5_000000000005.m4a\"]\n"}));
    EXPECT_EQ(ends(StepEnd::Kind::fileDownloadsEnded), 1);
    EXPECT_EQ(ends(StepEnd::Kind::fileUploadsEnded), 1);
    // Both steps ended normally and nothing was reported as an error.
    EXPECT_TRUE(reports().empty());
}

TEST_F(AudioTest, NothingStoredEndsTheDownloadStepAtOnceAndUploadsEveryRecording)
{
    // One 404 is scripted for each scan. The steps still end normally and the recording is
    // uploaded, so a 404 from the list is taken as an empty store, not as a failure.
    server_.script("GET", storage_.listPath(), FakeHttpResponse(404));
    server_.script("GET", storage_.listPath(), FakeHttpResponse(404));
    recording("1_000000000001.m4a");
    storage_.stored = {};

    ASSERT_TRUE(runDownloadStep());
    EXPECT_TRUE(downloads_.empty());
    ASSERT_TRUE(runUploadStep());
    // With nothing stored, the one local recording gets exactly one address request and one
    // upload.
    EXPECT_EQ(storage_.addressRequests(), std::vector<std::string>{"1_000000000001.m4a"});
    EXPECT_EQ(storage_.uploads().size(), 1u);
    EXPECT_EQ(ends(StepEnd::Kind::fileDownloadsEnded), 1);
    EXPECT_EQ(ends(StepEnd::Kind::fileUploadsEnded), 1);
}

TEST_F(AudioTest, EveryRecordingOnBothSidesEndsBothStepsWithoutATransfer)
{
    // The same single name is both stored and local, so neither scan finds anything to move.
    storage_.pages = {{"", {"1_000000000001.m4a"}, ""}};
    recording("1_000000000001.m4a");
    ASSERT_TRUE(runDownloadStep());
    ASSERT_TRUE(runUploadStep());
    EXPECT_TRUE(downloads_.empty());
    EXPECT_TRUE(storage_.addressRequests().empty());
    EXPECT_TRUE(dict().empty());
}

// A scan that fails reports once and ends its step as failed: the run stops there.
TEST_F(AudioTest, AFailedScanReportsOnceAndEndsItsStepAsFailed)
{
    // One failing scan per case. The defaults expect no token refresh and one list request, and
    // the cases that retry override them.
    struct Case {
        const char* name;
        FileListUse use;
        std::vector<FakeHttpResponse> answers;
        std::vector<fakes::FakeFileStorage::Page> pages;
        SyncErrorType reported;
        int refreshes = 0;
        int requests = 1;
    };
    const FakeHttpResponse unauthorized = FakeHttpResponse::json(401, "{}");
    // The "a token again" pages run t1, t2 and then t1 again. The scan stops on the repeated token
    // after three requests and reports a decoding error. The 401 cases refresh three times across
    // four requests, then fail with a text naming their step.
    const std::vector<Case> cases{
        {"500", FileListUse::download, {FakeHttpResponse(500)}, {}, {SyncError::httpResponseError, 500, ""}},
        // Qt itself tries once more on a connection closed without an answer.
        {"dropped", FileListUse::upload, {FakeHttpResponse::dropped(), FakeHttpResponse::dropped()}, {},
         {SyncError::nsError, -1, ""}, 0, 2},
        {"not the list", FileListUse::download, {FakeHttpResponse::json(200, R"({"kind":"x"})")}, {},
         {SyncError::decodingError, 0, ""}},
        {"empty 200", FileListUse::download, {FakeHttpResponse(200)}, {}, {SyncError::decodingError, 0, ""}},
        {"a token again", FileListUse::upload, {}, {{"", {}, "t1"}, {"t1", {}, "t2"}, {"t2", {}, "t1"}},
         {SyncError::decodingError, 0, ""}, 0, 3},
        {"four 401s, Download", FileListUse::download, {unauthorized, unauthorized, unauthorized, unauthorized}, {},
         {SyncError::dataError, 0, "Fail_AudioFile_Download"}, 3, 4},
        {"four 401s, Upload", FileListUse::upload, {unauthorized, unauthorized, unauthorized, unauthorized}, {},
         {SyncError::dataError, 0, "Fail_AudioFile_Upload"}, 3, 4},
    };
    // The local recording is present for every case. Since every case fails at the list, no
    // address is ever requested for it.
    recording("1_000000000001.m4a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        signInWithToken(kAccount, "acc.T0ken+/=");
        for (const auto& answer : c.answers)
            server_.script("GET", storage_.listPath(), answer);
        storage_.pages = c.pages;
        // The counts are taken after makeSteps, so each case's checks measure only its own
        // requests, reports and failures.
        makeSteps();  // a new run: fresh counts
        refresher_->calls = 0;
        const auto requestsBefore = listTargets().size();
        const auto reportsBefore = reports().size();
        const int failedBefore = ends(StepEnd::Kind::failed);

        // The failed end arrives through the event loop and not inside this call, so events are
        // processed until the failed count grows.
        steps_->getFileInformationListFromInkStorage(c.use);
        ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return ends(StepEnd::Kind::failed) > failedBefore; }));
        EXPECT_EQ(reports().back(), c.reported);
        // Each failure adds exactly one report, so a retried or refreshed request is never
        // reported on its own.
        EXPECT_EQ(reports().size(), reportsBefore + 1);
        EXPECT_EQ(refresher_->calls, c.refreshes);
        EXPECT_EQ(listTargets().size() - requestsBefore, c.requests);
    }
    // Every case ended as failed exactly once, and no step ended as finished.
    EXPECT_EQ(ends(StepEnd::Kind::failed), int(cases.size()));
    EXPECT_EQ(ends(StepEnd::Kind::fileDownloadsEnded) + ends(StepEnd::Kind::fileUploadsEnded), 0);
    EXPECT_TRUE(storage_.addressRequests().empty());
}

TEST_F(AudioTest, ARefusedTokenIsRefreshedAndTheSamePageAskedAgain)
{
    storage_.pages = {{"", {"1_000000000001.m4a"}, "t1"}, {"t1", {"2_000000000002.m4a"}, ""}};
    // The scripted 200 answers the first request with page 1 and the token t1. Only the request
    // for t1 goes to the fake pages.
    server_.script("GET", storage_.listPath(), FakeHttpResponse::json(200, R"({"kind":"k","totalElements":1,)"
                                                                          R"("resultElements":[{"fileName":)"
                                                                          R"("1_000000000001.m4a","fileSize":1}],)"
                                                                          R"("nextPageToken":"t1"})"));
    // The fake now expects a different token, so the request for t1 is refused until the refresher
    // has run. The targets then read: the first page, t1 refused, and t1 again, which makes three.
    storage_.accessToken = "new.T0ken";  // the second page is refused until the refresh
    ASSERT_TRUE(runDownloadStep());
    EXPECT_EQ(refresher_->calls, 1);
    EXPECT_EQ(listTargets().size(), 3);
    EXPECT_EQ(listTargets().back(), "/storage/v1/file?nextPageToken=t1");
    EXPECT_EQ(downloads_, (std::vector<std::string>{"1_000000000001.m4a", "2_000000000002.m4a"}));
    // A refresh during the download scan leaves the upload list context's retry count at zero.
    EXPECT_EQ(run_->context(RequestKind::fileListForUpload).retryCount->count(), 0);
}

TEST_F(AudioTest, WithoutALoginEntryNoListIsAskedFor)
{
    loginData().removeLogin();
    steps_->getFileInformationListFromInkStorage(FileListUse::upload);
    // With no login entry the error is reported at once, inside the call, before any request is
    // made.
    EXPECT_EQ(reports(), (std::vector<SyncErrorType>{{SyncError::googleLoginInfoNotFoundError, 0, ""}}));
    EXPECT_EQ(ends(StepEnd::Kind::failed), 0) << "queued, not ended inside the call";
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return ends(StepEnd::Kind::failed) == 1; }));
    // The server never sees a request, not even the first page.
    EXPECT_TRUE(server_.received().empty());
}

} // namespace
} // namespace quorvel::sync::test
