// Whole runs through the engine with every step real: stroke pages, recordings fetched and sent,
// their metadata, and the stroke upload, against the fake ink store and file storage.
#include "DownloadFixture.h"

#include "bridge/LinkCommands.h"
#include "fakes/FakeFileStorage.h"
#include "sync/RecordingFolder.h"
#include "sync/ScriptedDuration.h"

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>


namespace quorvel::sync::test {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t T = 1618846245000;
const std::string kLocal = std::to_string(T) + "_210419153045.m4a";
const std::string kStored = "1618846000000_000000000001.m4a";

class AudioRunTest : public DownloadStepsTest {
protected:
    void SetUp() override
    {
        DownloadStepsTest::SetUp();
        useRecordingFolder(*defaults_, folder_.path());
        storage_.accessToken = accountService_.accessToken;
        makeEngine({}, &durations_);
    }

    // A stroke on `page` linked to the local recording, waiting to be sent.
    void storeLinkedStroke(const std::string& page)
    {
        store::StrokeEntry stroke = entry(page);
        stroke.account = kEngineAccount;
        stroke.ombrithJsonStr = bridge::OmbrithJson::AudioCMD{"audio", std::to_string(T + 1500), "audio", kLocal, "1500"}.jsonString();
        stroke.startTimeMilliSec = std::to_string(T + 1500);
        stroke.endTimeMilliSec = std::to_string(T + 2350);
        ASSERT_TRUE(store::addStrokesToDB({stroke}));
    }

    bool runToItsEnd()
    {
        const std::size_t before = phases_.size();
        engine_->startSynchronize();
        return quorvel::test::processEventsUntil([&] { return phases_.size() > before && phases_.back() == 6; });
    }

    store::test::TempDir folder_;
    fakes::FakeFileStorage storage_{server_};
    ScriptedDuration durations_;
};

TEST_F(AudioRunTest, PagesRecordingsMetadataAndStrokesGoThroughEveryPhaseToFinished)
{
    pages_.addReply("", dataReply({base64Of(pageText({inkStroke(1618846100000)}))}, true, "p1"));
    pages_.addReply("p1", dataReply({base64Of(pageText({inkStroke(1618846200000)}, 13))}, false, "p2"));
    storage_.pages = {{"", {kStored}, "t1"}, {"t1", {}, ""}};
    storage_.stored = {kStored};
    storage_.contents[kStored] = "stored recording";
    store::test::writeFile(folder_.path() / kLocal, "local recording");
    storeLinkedStroke("3_27_601_1");
    storeLinkedStroke("3_27_601_2");

    ASSERT_TRUE(runToItsEnd());
    EXPECT_EQ(phases_, (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8, 6}));
    EXPECT_EQ(storedState(), "finished");
    EXPECT_EQ(failuresReported(), 0);

    EXPECT_EQ(store::test::contentsOf(folder_.path() / kStored), "stored recording");
    ASSERT_EQ(storage_.uploads().size(), 1u);
    EXPECT_EQ(storage_.uploads()[0].name, kLocal);
    ASSERT_EQ(storage_.metadata().size(), 1u);  // the fetched recording is no recording of this run
    EXPECT_EQ(QJsonDocument::fromJson(storage_.metadata()[0].body).object(),
              (QJsonObject{{"endTime", QString::number(T + 61500)},
                           {"pages", R"(["3_27_601_1","3_27_601_2"])"},
                           {"contentType", "audio/vnd.tessam.voice+m4a; related=stroke"}}));
    EXPECT_EQ(inkStore_.acceptedUploads(), 1);
    EXPECT_EQ(store::getUnsynchronizedStrokes(kEngineAccount).count(), 0);
}

// A recording whose bytes were refused leaves the run in "error"; the next run finds it missing in the
// storage again and sends it.
TEST_F(AudioRunTest, ARefusedUploadEndsTheRunInErrorAndGoesUpWithTheNext)
{
    store::test::writeFile(folder_.path() / kLocal, "local recording");
    server_.script("PUT", storage_.uploadPath(kLocal), fakes::FakeHttpResponse(500));

    ASSERT_TRUE(runToItsEnd());
    EXPECT_EQ(storedState(), "error");
    EXPECT_EQ(lastFailure(), (SyncErrorType{SyncError::httpResponseError, 500, ""}));
    EXPECT_TRUE(storage_.uploads().empty());
    EXPECT_TRUE(storage_.metadata().empty());

    clock_.advance(std::chrono::seconds(10));  // the next tick
    ASSERT_TRUE(runToItsEnd());
    EXPECT_EQ(storedState(), "finished");
    ASSERT_EQ(storage_.uploads().size(), 1u);
    EXPECT_EQ(storage_.uploads()[0].name, kLocal);
    ASSERT_EQ(storage_.metadata().size(), 1u);
    EXPECT_EQ(QJsonDocument::fromJson(storage_.metadata()[0].body).object()["pages"], R"([""])");
}

} // namespace
} // namespace quorvel::sync::test
