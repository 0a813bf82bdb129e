// Recordings fetched from the fake file storage into the recording folder: whole files under their own
// names, never over a file, never outside the folder, each file leaving its group once.
#include "DownloadFixture.h"

#include "fakes/TraceCapture.h"
#include "gallery/WidgetTests.h"
#include "fakes/LoopbackConfiguration.h"
#include "sync/RecordingFolder.h"
#include "sync/core/AudioFileSink.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <future>

namespace quorvel::sync::test {
namespace {

namespace fs = std::filesystem;
using store::test::contentsOf;

// Names in the form that the step accepts; the list in NamesThatAreNotRecordingNamesAskForNothing
// shows the forms it refuses.
const std::string kA = "1618846245000_210419153045.m4a";
const std::string kB = "1618846246000_210419153046.m4a";
const std::string kC = "1618846247000_210419153047.m4a";
// The report expected when a fetched recording is not stored, as when its name is already taken or
// it passes the size limit.
const SyncErrorType kNotStored{SyncError::dataError, 0, "Fail_AudioFile_Download"};

class AudioDownloadTest : public DownloadStepsTest {
protected:
    void SetUp() override
    {
        DownloadStepsTest::SetUp();
        // Points the recording folder setting at a fresh temporary folder, so each test starts
        // with that folder empty.
        useRecordingFolder(*defaults_, folder_.path());
    }

    // The storage hands out `name` at `host`'s "/files/<name>", where `response` answers.
    void serve(const std::string& name, fakes::FakeHttpResponse response, fakes::FakeHttpServer* host = nullptr)
    {
        // Files default to the fixture's own server, which also answers every address lookup.
        host = host ? host : &server_;
        const QByteArray path = "/files/" + QByteArray::fromStdString(name);
        // The lookup route on server_ returns this full URL as requestUri, so the file may live on
        // another host.
        locate(name, host->url(QString::fromUtf8(path)).toString().toStdString());
        host->route("GET", path, [response](const fakes::FakeHttpRequest&) { return response; });
    }
    void locate(const std::string& name, const std::string& requestUri)
    {
        const QByteArray location = QByteArray::fromStdString(
            json{{"createdAt", "2026-11-30T08:00:00Z"}, {"expiredAt", "2026-11-30T08:15:00Z"}, {"requestUri", requestUri}}.dump());
        server_.route("GET", addressPath(name), [this, location](const fakes::FakeHttpRequest& request) {
            // Any token other than the current one gets a 401, which lets a test expire the token
            // and then see a refresh and a second lookup.
            if (request.header("Authorization") != "Bearer " + accountService_.accessToken)
                return fakes::FakeHttpResponse::json(401, "{}");
            return fakes::FakeHttpResponse::json(200, location);
        });
    }
    static QByteArray addressPath(const std::string& name) { return "/storage/v1/file/" + QByteArray::fromStdString(name); }

    // Downloads the names in one group, as the file list's scan does; true once the group has ended.
    bool download(const std::vector<std::string>& names)
    {
        const SyncRun run = makeRun();
        // One group covers all the names, so groupEnds_ shows both whether the group ended and
        // whether it ended more than once.
        const auto group = TaskGroup::make();
        for (const std::string& name : names)
            steps_->getFileDownloadURLFromInkStorage(run, name, group->enter());
        group->notify([this] { ++groupEnds_; });
        // The returned flag is whether the group ended, and every test asserts on it before
        // checking files and reports.
        const bool ended = quorvel::test::processEventsUntil([this] { return groupEnds_ > 0; });
        settle();
        return ended;
    }

    std::vector<std::string> folderNames() const { return store::test::namesIn(folder_.path()); }

    store::test::TempDir folder_;
    fakes::FakeHttpServer foreign_;
    // Incremented by the group's notify callback; every test expects it to reach exactly 1.
    int groupEnds_ = 0;
};

// Streams size / 1000 chunks of 1000 copies of byte, so 3'000'000 gives 3000 chunks; announced is
// the flag that the last test traces as with or without Content-Length.
fakes::FakeHttpResponse generated(char byte, qint64 size, bool announced = true)
{
    return fakes::FakeHttpResponse::streaming({QByteArray(1000, byte), size / 1000, announced});
}

TEST_F(AudioDownloadTest, MissingRecordingsArriveWholeAndOneGoneFromTheStorageIsSkippedQuietly)
{
    serve(kA, generated('a', 3'000'000));
    serve(kB, fakes::FakeHttpResponse(200, "tiny recording"));
    // kC: the storage answers 404 for its address.

    ASSERT_TRUE(download({kA, kB, kC}));

    EXPECT_EQ(groupEnds_, 1);
    EXPECT_TRUE(reports_.empty());
    EXPECT_EQ(folderNames(), (std::vector<std::string>{kA, kB}));
    // The 3'000'000-byte file is compared in full, so a dropped or repeated chunk would show.
    EXPECT_EQ(contentsOf(folder_.path() / kA), std::string(3'000'000, 'a'));
    EXPECT_EQ(contentsOf(folder_.path() / kB), "tiny recording");
    const auto addresses = server_.received("GET", addressPath(kA));
    ASSERT_EQ(addresses.size(), 1);
    EXPECT_EQ(addresses[0].header("Authorization"), "Bearer " + accountService_.accessToken);
    // The address lookup carries the bearer token and no Content-Type header.
    EXPECT_TRUE(addresses[0].header("Content-Type").isEmpty());
}

TEST_F(AudioDownloadTest, ANameAlreadyTakenKeepsItsBytesAndANameTwiceIsFetchedOnce)
{
    { std::ofstream(folder_.path() / kA) << "recorded here"; }
    serve(kA, fakes::FakeHttpResponse(200, "from the storage"));
    serve(kB, fakes::FakeHttpResponse(200, "b"));

    ASSERT_TRUE(download({kA, kB, kB}));

    // The file already in the folder keeps its bytes, even though the storage offers different
    // ones.
    EXPECT_EQ(contentsOf(folder_.path() / kA), "recorded here");
    EXPECT_EQ(contentsOf(folder_.path() / kB), "b");
    // One report comes from the taken kA and one from the repeated kB, while the group still ends
    // only once.
    EXPECT_EQ(reports_, (std::vector<SyncErrorType>{kNotStored, kNotStored}));
    EXPECT_EQ(folderNames(), (std::vector<std::string>{kA, kB}));
    EXPECT_EQ(groupEnds_, 1);
}

TEST_F(AudioDownloadTest, NamesThatAreNotRecordingNamesAskForNothing)
{
    // Each name is refused before any request: path parts, a leading dot, a name without the digit
    // parts, too few digits, an extra suffix, an uppercase extension, an empty name and a trailing
    // slash.
    const std::vector<std::string> names{"../x.m4a", "a/b.m4a", ".x.m4a", "x.m4a", "1_12345678901.m4a",
                                         kA + ".sh", "1_123456789012.M4A", "", "1_123456789012.m4a/"};
    ASSERT_TRUE(download(names));
    EXPECT_TRUE(server_.received().isEmpty());
    EXPECT_TRUE(reports_.empty());
    EXPECT_TRUE(folderNames().empty());
}

TEST_F(AudioDownloadTest, TheTokenGoesOnlyToConfiguredHostsAndNeverAcrossARedirect)
{
    fakes::FakeHttpServer listed;
    // bearerHosts adds listed to the hosts that receive the token; foreign_ is not listed.
    configuration_ = fakes::loopbackConfiguration(
        R"({"accountServiceAddress": ")" + server_.address().toStdString() + R"(", "fileStorageAddress": ")" +
        server_.address().toStdString() + R"(", "bearerHosts": [")" + listed.address().toStdString() + R"("]})");
    // The steps are rebuilt so that they read the new configuration.
    makeSteps();
    serve(kA, fakes::FakeHttpResponse(200, "a"));            // the storage's own host
    serve(kB, fakes::FakeHttpResponse(200, "b"), &foreign_);  // another host
    serve(kC, fakes::FakeHttpResponse(200, "c"), &listed);    // a host the configuration lists
    // The redirected name's file answers with a 302 to foreign_, which must not be followed.
    fakes::FakeHttpResponse moved(302, "");
    moved.headers = {{"Location", foreign_.url("/files/moved").toEncoded()}};
    const std::string redirected = "1_000000000001.m4a";
    serve(redirected, moved);
    foreign_.route("GET", "/files/moved", [](const fakes::FakeHttpRequest&) { return fakes::FakeHttpResponse(200, "x"); });
    const std::string refused = "2_000000000002.m4a";
    serve(refused, fakes::FakeHttpResponse(401, "{}"));

    ASSERT_TRUE(download({kA, kB, kC, redirected, refused}));

    // The token goes to the storage host and to the listed host, but not to foreign_, which still
    // serves kB without it.
    EXPECT_EQ(server_.received("GET", "/files/" + QByteArray::fromStdString(kA))[0].header("Authorization"),
              "Bearer " + accountService_.accessToken);
    EXPECT_TRUE(foreign_.received("GET", "/files/" + QByteArray::fromStdString(kB))[0].header("Authorization").isEmpty());
    EXPECT_EQ(listed.received("GET", "/files/" + QByteArray::fromStdString(kC))[0].header("Authorization"),
              "Bearer " + accountService_.accessToken);
    // The redirect target is never requested.
    EXPECT_TRUE(foreign_.received("GET", "/files/moved").isEmpty());
    // The downloads finish in any order, so the reports are sorted by error code before they are
    // compared.
    std::sort(reports_.begin(), reports_.end(), [](const auto& a, const auto& b) { return a.errorCode < b.errorCode; });
    EXPECT_EQ(reports_, (std::vector<SyncErrorType>{{SyncError::httpResponseError, 302, ""},
                                                    {SyncError::httpResponseError, 401, ""}}));
    EXPECT_EQ(accountService_.refreshes, 0) << "a refused file is not fetched again after a refresh";
    // kB still arrives from the unlisted host without a token, while the redirected and refused
    // names leave no file.
    EXPECT_EQ(folderNames(), (std::vector<std::string>{kA, kB, kC}));
}

TEST_F(AudioDownloadTest, FilesPastTheLimitOrCutShortLeaveNothingBehind)
{
    // maxAudioFileBytes caps each recording at 5000 bytes.
    configuration_ = fakes::loopbackConfiguration(
        R"({"accountServiceAddress": ")" + server_.address().toStdString() + R"(", "fileStorageAddress": ")" +
        server_.address().toStdString() + R"(", "maxAudioFileBytes": 5000})");
    makeSteps();
    const std::string atLimit = "1_000000000001.m4a";
    serve(kA, generated('a', 6000));                        // announced past the limit
    serve(kB, generated('b', 6000, false));                 // counted past the limit
    serve(kC, fakes::FakeHttpResponse(200, QByteArray(4000, 'c'), 1500));  // cut short
    serve(atLimit, generated('d', 5000, false));

    ASSERT_TRUE(download({kA, kB, kC, atLimit}));

    // Only the file of exactly 5000 bytes remains, so a file at the limit is allowed.
    EXPECT_EQ(folderNames(), std::vector<std::string>{atLimit});
    EXPECT_EQ(contentsOf(folder_.path() / atLimit), std::string(5000, 'd'));
    ASSERT_EQ(reports_.size(), 3u);
    // Three failures give two not-stored reports and one network-level nsError.
    EXPECT_EQ(std::count(reports_.begin(), reports_.end(), kNotStored), 2);
    EXPECT_EQ(std::count_if(reports_.begin(), reports_.end(), [](const SyncErrorType& e) { return e.errorType == SyncError::nsError; }), 1);
    EXPECT_EQ(groupEnds_, 1);
}

TEST_F(AudioDownloadTest, ADownloadStillRunningAfterItsWholeLimitIsAbortedAsTimedOut)
{
    makeSteps(std::chrono::minutes(10));  // the idle limit out of the way
    serve(kA, fakes::FakeHttpResponse::stalled(QByteArray(4000, 'a'), 1000));
    const SyncRun run = makeRun();
    const auto group = TaskGroup::make();
    steps_->getFileDownloadURLFromInkStorage(run, kA, group->enter());
    group->notify([this] { ++groupEnds_; });
    // The clock is advanced only after the file request has arrived, so the whole limit is
    // measured against a download that is already running.
    ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return !server_.received("GET", "/files/" + QByteArray::fromStdString(kA)).isEmpty(); }));
    settle();
    // At 119 seconds the download is still running and the group is still open; one more second
    // reaches 120 and aborts it.
    clock_.advance(std::chrono::seconds(119));
    settle();
    EXPECT_EQ(groupEnds_, 0);
    clock_.advance(std::chrono::seconds(1));
    ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return groupEnds_ > 0; }));
    // The abort is reported as an nsError with code -1001 and leaves no file.
    EXPECT_EQ(reports_, (std::vector<SyncErrorType>{{SyncError::nsError, -1001, ""}}));
    EXPECT_TRUE(folderNames().empty());
}

TEST_F(AudioDownloadTest, ACancelReportsNothingAndLeavesNoFile)
{
    serve(kA, fakes::FakeHttpResponse::stalled(QByteArray(4000, 'a'), 1000));
    // kB's address lookup is held unanswered, so kB is still waiting for its address when the run
    // is cancelled.
    server_.hold("GET", addressPath(kB));
    serve(kB, fakes::FakeHttpResponse(200, "b"));
    const SyncRun run = makeRun();
    const auto group = TaskGroup::make();
    steps_->getFileDownloadURLFromInkStorage(run, kA, group->enter());
    steps_->getFileDownloadURLFromInkStorage(run, kB, group->enter());
    group->notify([this] { ++groupEnds_; });
    ASSERT_TRUE(quorvel::test::processEventsUntil([this] {
        // Waits until kA's body is underway and kB's lookup is being held.
        return !server_.received("GET", "/files/" + QByteArray::fromStdString(kA)).isEmpty() && server_.heldCount() == 1;
    }));
    settle();
    // Cancels while both are in flight; releasing the held lookup afterwards checks that an
    // address arriving late starts no download.
    base_.cancel();
    server_.release();
    ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return groupEnds_ > 0; }));
    settle();

    // The cancelled group still ends exactly once, with no reports and no partial file.
    EXPECT_EQ(groupEnds_, 1);
    EXPECT_TRUE(reports_.empty());
    EXPECT_TRUE(folderNames().empty());
    EXPECT_TRUE(server_.received("GET", "/files/" + QByteArray::fromStdString(kB)).isEmpty());
}

TEST_F(AudioDownloadTest, ARefusedTokenIsRefreshedOnceForTheAddressAndTheFileStillArrives)
{
    serve(kA, fakes::FakeHttpResponse(200, "a"));
    // The route set up by locate refuses this token with a 401, which triggers one refresh.
    accountService_.accessToken = "acc.Expired";

    ASSERT_TRUE(download({kA}));

    EXPECT_EQ(accountService_.refreshes, 1);
    // Two lookups: the refused one and the retry with the refreshed token.
    EXPECT_EQ(server_.received("GET", addressPath(kA)).size(), 2);
    EXPECT_EQ(contentsOf(folder_.path() / kA), "a");
    EXPECT_TRUE(reports_.empty());
    EXPECT_EQ(groupEnds_, 1);
}

TEST_F(AudioDownloadTest, AnAddressThatIsNotAnHttpsAddressIsADecodingError)
{
    // A wrong scheme, a relative path, plain http, credentials in the address, no host, and text
    // that is not an address at all.
    const std::vector<std::string> addresses{"ftp://127.0.0.1/x", "files/x", "http://example.com/x",
                                             "https://user:pw@example.com/x", "https://", "not a url at all"};
    std::vector<std::string> names;
    // Each address gets its own name with the index in front, served only through locate, so no
    // file route exists for any of them.
    for (std::size_t i = 0; i < addresses.size(); ++i) {
        names.push_back(std::to_string(i) + "_000000000000.m4a");
        locate(names.back(), addresses[i]);
    }
    ASSERT_TRUE(download(names));
    // Each address gives one decodingError, and nothing is written.
    EXPECT_EQ(reports_, std::vector<SyncErrorType>(addresses.size(), {SyncError::decodingError, 0, ""}));
    EXPECT_TRUE(folderNames().empty());
}

TEST_F(AudioDownloadTest, TemporariesLeftByAnEarlierRunGoWhenTheStepStarts)
{
    // A hidden .part temporary named after kA, already present before the step starts.
    const std::string stale = "." + kA + ".abcde12345.part";
    { std::ofstream(folder_.path() / stale) << "half"; }
    serve(kB, fakes::FakeHttpResponse(200, "b"));
    ASSERT_TRUE(download({kB}));
    // Only kB remains: the temporary is removed, and kA is neither fetched nor created.
    EXPECT_EQ(folderNames(), std::vector<std::string>{kB});
}

// The disk falls behind (its queue is blocked from the moment the file's address is known) while the
// body arrives: the download pauses past the sink's high mark, the reply finishes during the pause with
// its last bytes unread, and only then does the disk catch up. The file must still arrive whole, once,
// and the group end.
TEST_F(AudioDownloadTest, AReplyThatFinishesWhileTheDiskIsBehindIsStoredWholeAndTheGroupEnds)
{
    constexpr qint64 kPiece = 16 * 1024;
    // 564 pieces of 16 KiB make 9,240,576 bytes.
    constexpr qint64 kBytes = 9'240'576;  // past the high mark by less than Qt's read buffer
    // Runs once with Content-Length and once without, each time with its own name, queue and
    // AudioDownload, so the blocked queue of one pass does not reach the other.
    for (const bool announced : {true, false}) {
        SCOPED_TRACE(announced ? "with Content-Length" : "without Content-Length");
        const std::string name = announced ? kA : kB;
        serve(name, fakes::FakeHttpResponse::streaming({QByteArray(kPiece, 'r'), kBytes / kPiece, announced}));
        platform::SerialQueue fileQueue{"synchronize_audio_file_queue"};
        // AudioDownload is built directly, so it writes through this fileQueue, which the test can
        // block.
        AudioDownload audio(SyncStepServices{*http_, *configuration_, pageQueue_, strokeQueue_, clock_, clock_, *defaults_}, fileQueue);
        std::promise<void> diskBack;
        const std::shared_future<void> back = diskBack.get_future().share();
        std::atomic<bool> replyEnded{false};
        // Both lines are traced on the main thread.
        const fakes::TraceCapture trace([&fileQueue, &replyEnded, back](std::string_view line) {
            if (line.starts_with("download address of") && line.find("expires at") != std::string_view::npos)
                fileQueue.post([back] { back.wait(); });
            else if (line.starts_with("sync download ended"))
                replyEnded = true;
        });

        // Reset because the fixture's counter carries over from the first pass of the loop.
        groupEnds_ = 0;
        const auto group = TaskGroup::make();
        audio.getFileDownloadURLFromInkStorage(makeRun(), name, group->enter());
        group->notify([this] { ++groupEnds_; });
        const bool ended = quorvel::test::processEventsUntil([&] { return replyEnded.load(); });
        // Released before the assertion, so an early return cannot leave the queued task waiting
        // forever.
        diskBack.set_value();
        ASSERT_TRUE(ended);
        // The reply had ended but the group had not, because the file could not yet be written.
        EXPECT_EQ(groupEnds_, 0) << "the disk was still behind";
        ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return groupEnds_ > 0; }));
        // Waits for the queue's last writes before the file is read.
        fileQueue.waitUntilIdle();
        settle();

        EXPECT_EQ(groupEnds_, 1);
        EXPECT_TRUE(reports_.empty());
        // The whole body arrives from a single request, with no retry.
        EXPECT_EQ(server_.received("GET", "/files/" + QByteArray::fromStdString(name)).size(), 1);
        EXPECT_EQ(contentsOf(folder_.path() / name), std::string(std::size_t(kBytes), 'r'));
    }
    // Each pass of the loop leaves exactly its own file.
    EXPECT_EQ(folderNames(), (std::vector<std::string>{kA, kB}));
}

} // namespace
} // namespace quorvel::sync::test
