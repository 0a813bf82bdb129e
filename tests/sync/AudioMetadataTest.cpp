// The metadata of the run's recordings: end time, linked pages and content type.
#include "sync/AudioFixture.h"

#include "sync/AudioMetadataBody.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace quorvel::sync::test {
namespace {

using fakes::FakeHttpResponse;

// A start time in milliseconds, used as the first part of recording names.
constexpr std::int64_t T = 1618846245000;
const std::string kName = std::to_string(T) + "_210419153045.m4a";

TEST(RecordingEndTime, StartFromTheNamePlusTheRunningTimeTruncated)
{
    struct Case {
        std::string name;
        std::int64_t microseconds;
        std::optional<std::int64_t> end;
    };
    // Traced: the running time in microseconds is truncated to milliseconds, so 999 adds 0 and
    // 61'500'999 adds 61500. The first non-empty part is the start. A start that is not a number
    // leaves the running time alone. A fractional start 1000.75 plus 1.5 gives 1002.25, truncated
    // toward zero to 1002, and -999.25 becomes -999. A sum beyond 64 bits, an out-of-range start,
    // or a running time that is zero or negative gives no end.
    const std::vector<Case> cases{
        {kName, kSixtyOneAndAHalfSeconds, T + 61500},
        {kName, 999, T},                      // less than a millisecond adds nothing
        {"_" + kName, 1000, T + 1},           // empty parts are passed over
        {"abc_210419153045.m4a", 61'500'999, 61500},  // not a number: the running time alone
        {"1000.75_x.m4a", 1'500, 1002},       // 1002.25, toward zero
        {"-1000.75_x.m4a", 1'500, -999},      // -999.25, toward zero
        {"9223372036854775000_x.m4a", 1'000'000'000, std::nullopt},  // beyond 64 bits
        {"1e400_x.m4a", 1'000, std::nullopt},
        {kName, 0, std::nullopt},
        {kName, -5, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(recordingEndTime(c.name, c.microseconds), c.end) << c.name << " " << c.microseconds;
}

class AudioMetadataTest : public AudioTest {
protected:
    QJsonObject bodyOf(const std::string& name) const
    {
        // The first stored body with that name, parsed as an object; an empty object when none
        // matches, which fails the equality checks below.
        for (const auto& metadata : storage_.metadata()) {
            if (metadata.name == name)
                return QJsonDocument::fromJson(metadata.body).object();
        }
        return {};
    }
    QList<fakes::FakeHttpRequest> metadataRequests() const
    {
        QList<fakes::FakeHttpRequest> found;
        for (const auto& request : server_.received()) {
            // Only the metadata PUTs count; any other request to the server is ignored.
            if (request.method == "PUT" && request.path().endsWith("/metadata"))
                found.append(request);
        }
        return found;
    }
};

TEST_F(AudioMetadataTest, EndTimePagesAndContentTypeOfEachRecording)
{
    const std::string unlinked = "1618846300000_000000000001.m4a";
    const std::string noNumber = "abc_000000000002.m4a";
    // The pages are given out of order and the body lists them sorted. The pages field is a JSON
    // array carried as a string: a recording without pages gets [""] and a content type without
    // the stroke relation. The end times show a running time of 61.5 s for names the duration
    // script does not list, so 1618846300000 + 61500 = 1618846361500, and the name without a
    // number gives 61500 alone.
    dict() = {{kName, {"3_27_603_13", "3_27_603_12"}}, {unlinked, {}}, {noNumber, {}}};
    storage_.stored = {kName, unlinked, noNumber};
    ASSERT_TRUE(runMetadataStep());

    const auto requests = metadataRequests();
    ASSERT_EQ(requests.size(), 3);
    for (const auto& request : requests) {
        EXPECT_EQ(request.header("Content-Type"), "application/json; charset=utf-8");
        EXPECT_EQ(request.header("Authorization"), "Bearer acc.T0ken+/=");
    }
    EXPECT_EQ(bodyOf(kName), (QJsonObject{{"endTime", QString::number(T + 61500)},
                                          {"pages", R"(["3_27_603_12","3_27_603_13"])"},
                                          {"contentType", "audio/vnd.tessam.voice+m4a; related=stroke"}}));
    EXPECT_EQ(bodyOf(unlinked), (QJsonObject{{"endTime", "1618846361500"},
                                             {"pages", R"([""])"},
                                             {"contentType", "audio/vnd.tessam.voice+m4a"}}));
    EXPECT_EQ(bodyOf(noNumber)["endTime"], "61500");
    EXPECT_EQ(ends(StepEnd::Kind::metadataUpdatesEnded), 1);
    EXPECT_TRUE(reports().empty());
}

TEST_F(AudioMetadataTest, NoRunningTimeOrNoPlainNameSendsNothingForThatRecording)
{
    // Running time 0 for 1, none for 2, the default for 3. The path-like, hidden and empty names
    // are dropped before any duration is asked, so only the three plain names reach the duration
    // source, and only 3 is sent.
    dict() = {{"1_000000000001.m4a", {}}, {"2_000000000002.m4a", {"3_27_603_12"}}, {"3_000000000003.m4a", {}},
             {"../x.m4a", {}}, {"a/b.m4a", {}}, {".x.m4a", {}}, {"", {}}};
    duration_.byName = {{"1_000000000001.m4a", 0}, {"2_000000000002.m4a", std::nullopt}};
    storage_.stored = {"3_000000000003.m4a"};
    ASSERT_TRUE(runMetadataStep());
    const auto requests = metadataRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].path(), "/storage/v1/file/3_000000000003.m4a/metadata");
    EXPECT_EQ(duration_.asked(),
              (std::vector<std::string>{"1_000000000001.m4a", "2_000000000002.m4a", "3_000000000003.m4a"}));
}

TEST_F(AudioMetadataTest, WhenNoRecordingHasARunningTimeTheStepEndsWithoutARequest)
{
    dict() = {{"1_000000000001.m4a", {}}, {"2_000000000002.m4a", {}}};
    duration_.byName = {{"1_000000000001.m4a", 0}, {"2_000000000002.m4a", 0}};
    // With every running time zero no PUT goes out, yet the step still ends. An empty dictionary
    // also ends it, which gives two ends in all.
    ASSERT_TRUE(runMetadataStep());
    EXPECT_TRUE(metadataRequests().empty());
    dict().clear();
    ASSERT_TRUE(runMetadataStep());
    EXPECT_EQ(ends(StepEnd::Kind::metadataUpdatesEnded), 2);
}

TEST_F(AudioMetadataTest, NamesGoIntoThePathAsOneEncodedSegment)
{
    // &, =, space and % are percent-encoded (%26, %3D, %20, %25), so the name stays a single path
    // segment.
    dict() = {{"x&y=1 %.m4a", {}}};
    ASSERT_TRUE(runMetadataStep());
    const auto requests = metadataRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].target, "/storage/v1/file/x%26y%3D1%20%25.m4a/metadata");
}

TEST_F(AudioMetadataTest, AKeyThatIsNoTextIsSentWithoutABody)
{
    // The page key holds a byte that is not valid UTF-8; the PUT is still sent, but with a
    // zero-length body.
    dict() = {{kName, {"3_27_\xff"}}};
    storage_.stored = {kName};
    ASSERT_TRUE(runMetadataStep());
    const auto requests = metadataRequests();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].bodySize, 0);
}

// The metadata's 401 count is cleared by the run's reset alone: after three refreshes in a run the
// next 401 gives up at once, however many 200s came between.
TEST_F(AudioMetadataTest, AfterThreeRefreshesInARunTheNext401GivesUpAtOnce)
{
    const std::vector<std::string> names{"1_000000000001.m4a", "2_000000000002.m4a", "3_000000000003.m4a",
                                         "4_000000000004.m4a"};
    for (const auto& name : names)
        storage_.stored.insert(name);
    // Each refresh hands out the token the storage accepts, so the PUT retried after a 401
    // succeeds.
    refresher_->newToken = storage_.accessToken.toStdString();
    // run_ is not remade between these calls, so the run's 401 count keeps growing across the
    // three steps.
    for (std::size_t i = 0; i < 3; ++i) {
        server_.script("PUT", storage_.metadataPath(names[i]), FakeHttpResponse::json(401, "{}"));
        dict() = {{names[i], {}}};
        ASSERT_TRUE(runMetadataStep());
    }
    EXPECT_EQ(refresher_->calls, 3);
    // Each of the three retries stored its body, and no 401 that was followed by a refresh was
    // reported.
    EXPECT_EQ(storage_.metadata().size(), 3u);
    EXPECT_TRUE(reports().empty());

    server_.script("PUT", storage_.metadataPath(names[3]), FakeHttpResponse::json(401, "{}"));
    dict() = {{names[3], {}}};
    // The fourth 401 gets no refresh; it is reported as a data error with the reason
    // Fail_Metadata_Update.
    ASSERT_TRUE(runMetadataStep());
    EXPECT_EQ(refresher_->calls, 3);
    EXPECT_EQ(reports(), (std::vector<SyncErrorType>{{SyncError::dataError, 0, "Fail_Metadata_Update"}}));
}

TEST_F(AudioMetadataTest, EachFailureIsReportedAndTheOthersFinish)
{
    const std::vector<std::string> names{"1_000000000001.m4a", "2_000000000002.m4a", "3_000000000003.m4a",
                                         "4_000000000004.m4a"};
    dict().clear();
    for (const auto& name : names) {
        dict()[name] = {};
        storage_.stored.insert(name);
    }
    // Name 2 is dropped twice: the first send and Qt's own resend, which together give an nsError
    // with code -1. Name 3 gets 500.
    storage_.stored.erase(names[3]);  // 404: not reported
    server_.script("PUT", storage_.metadataPath(names[1]), FakeHttpResponse::dropped());
    server_.script("PUT", storage_.metadataPath(names[1]), FakeHttpResponse::dropped());
    server_.script("PUT", storage_.metadataPath(names[2]), FakeHttpResponse(500));
    ASSERT_TRUE(runMetadataStep());
    EXPECT_EQ(storage_.metadata().size(), 2u);  // the first and the 404
    auto reported = reports();
    // The failures finish concurrently, so they are sorted by type before comparing.
    std::sort(reported.begin(), reported.end(),
              [](const auto& a, const auto& b) { return a.errorType < b.errorType; });
    EXPECT_EQ(reported, (std::vector<SyncErrorType>{{SyncError::nsError, -1, ""}, {SyncError::httpResponseError, 500, ""}}));
    EXPECT_EQ(ends(StepEnd::Kind::metadataUpdatesEnded), 1);
}

TEST_F(AudioMetadataTest, ACancelUnderWaySendsNothingFurtherAndEmptiesTheGroupOnce)
{
    dict() = {{"1_000000000001.m4a", {}}, {"2_000000000002.m4a", {}}, {"3_000000000003.m4a", {}}};
    storage_.stored = {"1_000000000001.m4a", "2_000000000002.m4a", "3_000000000003.m4a"};
    // Every PUT is held unanswered, so all three are in flight when the cancel comes.
    for (const auto& [name, pages] : dict())
        server_.hold("PUT", storage_.metadataPath(name));
    int emptied = 0;
    // The metadata part is called directly with its own empty-group callback, so no step end is
    // delivered to ends_.
    steps_->metadata().parseInkStorageUploadFileInfoToInkStorageMIMETypeInfo(dict(), [&] { ++emptied; });
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return server_.heldCount() == 3; }));
    context_.cancel();
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return emptied == 1; }));
    // Released only after the group has emptied; the answers that arrive then must cause no report
    // and no further request.
    server_.release();
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return server_.openConnections() == 0; }));
    EXPECT_EQ(metadataRequests().size(), 3);
    EXPECT_TRUE(reports().empty());

    // The context is still cancelled, so a second call only empties the group again and sends
    // nothing.
    steps_->metadata().parseInkStorageUploadFileInfoToInkStorageMIMETypeInfo(dict(), [&] { ++emptied; });
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return emptied == 2; }));
    EXPECT_EQ(metadataRequests().size(), 3);
    EXPECT_TRUE(ends_.empty());
}

} // namespace
} // namespace quorvel::sync::test
