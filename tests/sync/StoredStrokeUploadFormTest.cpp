/*
 * Tests strokes that have been through the store. A linked stroke is saved, the signed-in
 * account's unsynchronized strokes are read back, and each is converted with
 * makeStrokeForInkServer. The test checks the resulting ink-store stroke and the recordings noted
 * per page. A second test writes the converted strokes as a page and wraps it, base64-encoded, in
 * a received-data reply. It then decodes it back and checks the strokes, and each stroke's dot
 * bytes against the store's dot entries.
 */
#include "platform/Base64Encoding.h"
#include "sync/DefaultAbout.h"
#include "sync/InkStoreDotEntry.h"
#include "sync/StrokeConversion.h"

#include "bridge/LinkCommands.h"
#include "store/DBFunctionForPenData.h"
#include "store/StoreFixture.h"

#include <QByteArray>

namespace quorvel::sync {
namespace {

class StoredStrokeTest : public store::test::StoreTest {
protected:
    // Two dots, with the container rectangle derived from them, and an audio link naming a
    // recording at 1500 ms.
    static store::StrokeEntry linkedStroke(std::string note)
    {
        store::StrokeEntry entry;
        entry.mac = "a1b2c3d4e5f6";
        entry.noteInfo = std::move(note);
        entry.dots = {store::ExtensionDotInfoData(258, 90, 45, 0.5f, 12.25f, 34.5f, 12.9f),
                      store::ExtensionDotInfoData(7, 0, 255, 1.0f, 100.75f, 0.0f, -0.5f)};
        entry.dotContainerRectStr = store::cropDotContainerRect(entry.dots);
        entry.ombrithJsonStr = bridge::OmbrithJson::AudioCMD{"audio", "1618846245000", "audio",
                                                             "1618846245000_210419153045.m4a", "1500"}
                                   .jsonString();
        entry.startTimeMilliSec = "1618846245000";
        entry.endTimeMilliSec = "1618846245850";
        return entry;
    }

    void convertUnsynchronized()
    {
        // Every link here decodes: nothing reaches an error sink.
        store::getUnsynchronizedStrokes("maker@example.com").forEach([this](store::ExtensionStrokeData&& data) {
            // The conversion appends into the two members, so they gather every unsynchronized
            // stroke of the account.
            makeStrokeForInkServer(data, strokesInPage_, audioFiles_, {});
        });
    }

    StrokesInPage strokesInPage_;
    AudioFileInfoDict audioFiles_;
};

TEST_F(StoredStrokeTest, AStoredStrokeBecomesItsInkStoreStroke)
{
    signIn("maker@example.com");
    ASSERT_TRUE(store::addStrokeToDB(linkedStroke("3_27_601_1")));
    convertUnsynchronized();

    const Stroke& stroke = strokesInPage_.at("3_27_601_1").at(0);
    // Twelve mac characters are written as six colon-separated pairs.
    EXPECT_EQ(stroke.mac, "a1:b2:c3:d4:e5:f6");
    EXPECT_EQ(stroke.dotCount, 2);
    EXPECT_EQ(stroke.dots, "AgEAAAA/AABEQQAACkJaLQwHAAAAgD8AgMlCAAAAAAD/AA==");
    EXPECT_EQ(stroke.linkType, "audio");
    EXPECT_EQ(stroke.linkData, (LinkData{"1618846245000_210419153045.m4a", 1500}));
    EXPECT_EQ(stroke.color, store::kStrokeColorOpaqueBlack);
    EXPECT_EQ(stroke.startTime, 1618846245000.0);
    EXPECT_EQ(stroke.updated, 1618846245850.0);
    // The linked recording is noted under the page key of the stroke that names it.
    EXPECT_EQ(audioFiles_, (AudioFileInfoDict{{"1618846245000_210419153045.m4a", {"3_27_601_1"}}}));
}

TEST_F(StoredStrokeTest, APageSentAsAnElementReadsBackToItsStrokesAndDotBytes)
{
    signIn("maker@example.com");
    ASSERT_TRUE(store::addStrokeToDB(linkedStroke("3_27_601_1")));
    ASSERT_TRUE(store::addStrokeToDB(entry("3_27_601_1", 5)));
    convertUnsynchronized();

    InkServerData sent;
    sent.page = Page{3, 27, 601, "Idea pad", 1, strokesInPage_.at("3_27_601_1"), makeDefaultAbout(*defaults_)};
    const std::string page = sent.jsonString();
    std::string data;
    // The page text is base64-encoded into data, and dataSize is the text's byte length.
    platform::appendBase64(std::span(reinterpret_cast<const std::uint8_t*>(page.data()), page.size()), data);
    const json reply{{"kind", "k"}, {"totalElements", 1}, {"nextDataPointer", "n"}, {"previousDataPointer", "p"},
                     {"totalDataSize", 1}, {"hasMore", false},
                     {"resultElements", json::array({{{"userDataId", "u"}, {"uploadHandle", "h"},
                                                      {"mimeType", "application/json"}, {"data", data},
                                                      {"tag", "3_27_601_1"}, {"createDate", "c"}, {"uploadDate", "d"},
                                                      {"dataSize", int(page.size())}}})}};

    const auto received = decodeJson<InkServerReceivedData>(reply.dump());
    ASSERT_TRUE(received);
    // The data member is decoded from base64 back to page text, then that text to InkServerData.
    const QByteArray text = QByteArray::fromBase64(QByteArray::fromStdString(received->resultElements.at(0).data));
    const auto back = decodeJson<InkServerData>(std::string_view(text.constData(), std::size_t(text.size())));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->page.strokes, sent.page.strokes);

    const auto stored = allStrokes();
    // Pairs stored and decoded strokes by index, so this relies on the conversion order matching
    // the order allStrokes returns.
    for (std::size_t i = 0; i < stored.size(); ++i) {
        const QByteArray dots = QByteArray::fromBase64(QByteArray::fromStdString(back->page.strokes[i].dots));
        std::vector<std::uint8_t> expected;
        appendInkStoreDotEntries(stored[i].dotInfo, expected);
        EXPECT_EQ(std::vector<std::uint8_t>(dots.begin(), dots.end()), expected);
    }
}

} // namespace
} // namespace quorvel::sync
