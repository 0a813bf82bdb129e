// What the stroke upload sends and marks, against the fake ink store on loopback.
#include "sync/UploadFixture.h"

#include "bridge/LinkCommands.h"
#include "sync/InkStoreDotEntry.h"
#include "sync/StrokeConversion.h"
#include "sync/core/CreationDate.h"

namespace quorvel::sync::test {
namespace {

const SyncErrorType kUploadGaveUp{SyncError::dataError, 0, "Fail_Stroke_Upload"};

store::NoteServerNoteData notebook(std::int64_t section, std::int64_t owner, std::int64_t note, std::string title)
{
    store::NoteServerNoteData data;
    data.noteNumber = note;
    data.section_id = section;
    data.owner_id = owner;
    data.note_id = note;
    data.title = std::move(title);
    return data;
}

std::optional<InkServerData> pageOf(const fakes::FakeInkStore::Item& item)
{
    const auto decoded = QByteArray::fromBase64Encoding(item.data, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    const QByteArray& text = *decoded;
    return decodeJson<InkServerData>(std::string_view(text.constData(), std::size_t(text.size())));
}

TEST_F(UploadTest, TheRequestCarriesTheStoredStrokesByteForByteWithTagDateAndBookName)
{
    ASSERT_TRUE(store::addNoteServerNoteDataToDB({notebook(3, 27, 601, "Idea pad")}));
    storeStrokes(2, "3_27_601_1");
    store::StrokeEntry linked = entry("03_0027_0602_02", 4);
    linked.account = kAccount;
    linked.ombrithJsonStr =
        bridge::OmbrithJson::AudioCMD{"audio", "1", "audio", "1618846245000_210419153045.m4a", "1500"}.jsonString();
    ASSERT_TRUE(store::addStrokeToDB(linked));

    startUpload();
    ASSERT_TRUE(waitForCompletion());

    const auto requests = uploads();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].target, "/inkstore/v1/handle/7/data");
    EXPECT_EQ(requests[0].header("Authorization"), "Bearer acc.T0ken+/=");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/json; charset=utf-8");
    EXPECT_TRUE(requests[0].body.startsWith(R"([{"mimeType":"application/vnd.tessam.stroke.v2+json","data":")"));

    const auto& items = inkStore_.acceptedItems();
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].tag, "3_27_601_1");
    EXPECT_EQ(items[0].createDate, "2021-04-19T15:30:44.123Z");
    EXPECT_EQ(items[1].tag, "3_27_602_2");
    EXPECT_EQ(items[1].createDate.toStdString(), creationDateText(1000));
    const auto stored = allStrokes();
    const auto first = pageOf(items[0]);
    const auto second = pageOf(items[1]);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->page.bookName, "Idea pad");
    EXPECT_EQ(second->page.bookName, "UNKNOWN");
    EXPECT_EQ((std::vector<std::int64_t>{second->page.section, second->page.owner, second->page.bookCode,
                                         second->page.pageNumber}),
              (std::vector<std::int64_t>{3, 27, 602, 2}));
    ASSERT_EQ(first->page.strokes.size(), 2u);
    ASSERT_EQ(second->page.strokes.size(), 1u);
    const std::vector<Stroke> sent{first->page.strokes[0], first->page.strokes[1], second->page.strokes[0]};
    for (std::size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(sent[i], makeInkServerStroke(stored[i], errorSink())) << i;
        const QByteArray dots = QByteArray::fromBase64(QByteArray::fromStdString(sent[i].dots));
        std::vector<std::uint8_t> expected;
        appendInkStoreDotEntries(stored[i].dotInfo, expected);
        EXPECT_EQ(std::vector<std::uint8_t>(dots.begin(), dots.end()), expected) << i;
    }
    EXPECT_EQ(sent[2].linkData->uri, "1618846245000_210419153045.m4a");
    EXPECT_TRUE(unsynchronized().empty());
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(completions_, 1);
}

TEST_F(UploadTest, ARefusedGroupKeepsOnlyItsOwnStrokesUnsynchronised)
{
    storeStrokes(2, "3_27_601_1", "other@example.com");  // lower numbers of another account
    for (int page = 0; page < 11; ++page)
        storeStrokes(1, "3_27_601_" + std::to_string(page));
    inkStore_.answerTag("3_27_601_7", 500);  // in the second of three groups
    server_.hold("POST", inkStore_.dataPath());
    const auto groups = startUpload();
    ASSERT_EQ(groups.size(), 3u);
    storeStrokes(1, "3_27_601_0");  // stored while the run is under way
    const std::int64_t later = allStrokes().back().dataNumber;
    for (int answered = 0; answered < 3; ++answered) {
        ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return server_.heldCount() == 1; }));
        server_.release();
    }
    ASSERT_TRUE(waitForCompletion());

    std::vector<std::int64_t> refused;
    for (const UploadItem& item : groups[1])
        refused.push_back(item.element.dataNumbers.at(0));
    refused.push_back(later);
    EXPECT_EQ(unsynchronized(), refused);
    EXPECT_EQ(unsynchronized("other@example.com").size(), 2u);
    EXPECT_EQ(reports(), (std::vector<SyncErrorType>{{SyncError::httpResponseError, 500, ""}}));
    EXPECT_EQ(completions_, 1);
}

TEST_F(UploadTest, ACancelAbortsThePostAndNothingMoreIsReportedSentOrMarked)
{
    for (int page = 0; page < 6; ++page)
        storeStrokes(1, "3_27_601_" + std::to_string(page));
    server_.hold("POST", inkStore_.dataPath());
    startUpload();
    ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return server_.heldCount() == 1; }));
    context_.cancel();
    ASSERT_TRUE(waitForCompletion());
    server_.release();
    strokeQueue_.waitUntilIdle();
    quorvel::test::processEventsFor(std::chrono::milliseconds(100));
    EXPECT_EQ(uploads().size(), 1);
    EXPECT_TRUE(reports().empty());
    EXPECT_EQ(unsynchronized().size(), 6u);
    EXPECT_EQ(completions_, 1);
    EXPECT_EQ(context_.requests->size(), 0u);
}

TEST_F(UploadTest, APageThatCannotBeWrittenIsLeftOutAndItsStrokesWait)
{
    // A notebook title that is not UTF-8 cannot stand in a JSON text.
    ASSERT_TRUE(store::addNoteServerNoteDataToDB({notebook(3, 27, 602, "Idea \xff pad")}));
    storeStrokes(1, "3_27_601_1");
    storeStrokes(1, "3_27_602_1");
    // The run's reporter lives on the main thread and takes no lock: the body's worker must not call it.
    const std::thread::id mainThread = std::this_thread::get_id();
    std::vector<SyncErrorType> reported;
    context_.reporter = [&reported, mainThread](const SyncErrorType& error) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        reported.push_back(error);
    };
    startUpload();
    ASSERT_TRUE(waitForCompletion());
    ASSERT_EQ(inkStore_.acceptedItems().size(), 1u);
    EXPECT_EQ(inkStore_.acceptedItems()[0].tag, "3_27_601_1");
    EXPECT_EQ(unsynchronized(), std::vector<std::int64_t>{allStrokes().back().dataNumber});
    EXPECT_EQ(reported, std::vector<SyncErrorType>{kUploadGaveUp});
}

} // namespace
} // namespace quorvel::sync::test
