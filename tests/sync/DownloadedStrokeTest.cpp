// What a stroke from the ink store becomes before it is stored: its dots, times, pen, page and link.
#include "sync/DownloadedStroke.h"

#include "bridge/LinkCommands.h"
#include "sync/InkStoreDotEntry.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <bit>

namespace quorvel::sync {
namespace {

using bridge::OmbrithJson::AudioCMD;
using bridge::OmbrithJson::PlayCMD;
using Bytes = std::vector<std::uint8_t>;

// A YouTube id is appended to this address as /watch?v=<id> in the play command.
constexpr const char* kVideo = "https://video.example";

// Writes the float's bits low byte first, the order an entry stores them in.
void appendFloat(Bytes& bytes, float value)
{
    const auto word = std::bit_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(std::uint8_t(word >> (8 * i)));
}

// 0A 00, the floats 0.5, 12.25 and 30.0, then 05 FB 80.
Bytes sampleEntry()
{
    Bytes bytes{0x0A, 0x00};
    appendFloat(bytes, 0.5f);
    appendFloat(bytes, 12.25f);
    appendFloat(bytes, 30.0f);
    // The last three bytes are x tilt 5, y tilt 251 and twist 128; the twist comes back as the
    // float 128.0.
    bytes.insert(bytes.end(), {0x05, 0xFB, 0x80});
    return bytes;
}

std::string base64(const Bytes& bytes)
{
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toBase64().toStdString();
}

Stroke strokeWith(const Bytes& dots)
{
    Stroke stroke;
    stroke.color = 255;
    stroke.startTime = 1618846245000;
    stroke.updated = 1618846245850;
    stroke.mac = "a1:b2:c3:d4:e5:f6";
    stroke.dots = base64(dots);
    // Counts only whole 17-byte entries, so 40 bytes give 2.
    stroke.dotCount = std::int64_t(dots.size() / 17);
    return stroke;
}

DownloadedStroke convert(Stroke stroke)
{
    return makeDownloadedStroke(stroke, "3_27_603_12", kVideo);
}

TEST(DownloadedStroke, AnEntryOfSeventeenBytesIsOneDotWhateverItHolds)
{
    const auto dot = InkServerDataParser::makeDotInfoData(sampleEntry());
    ASSERT_TRUE(dot);
    // The constructor order is delta, x tilt, y tilt, force, x, y, twist, so each byte group maps
    // back to its field. A decoded dot carries no id.
    EXPECT_EQ(*dot, store::ExtensionDotInfoData(10, 5, 251, 0.5f, 12.25f, 30.0f, 128.0f));
    EXPECT_TRUE(dot->id.empty());
    // Fewer than 17 bytes, including none, give no dot.
    EXPECT_FALSE(InkServerDataParser::makeDotInfoData({}));
    EXPECT_FALSE(InkServerDataParser::makeDotInfoData(Bytes(16, 0)));
}

TEST(DownloadedStroke, DotsAreWholeEntriesAndAStrokeWithoutAnyIsStillKept)
{
    const Bytes one = sampleEntry();
    Bytes two = one;
    two.insert(two.end(), one.begin(), one.end());
    Bytes forty = two;
    // Six trailing bytes, short of a third entry, are ignored. Sixteen bytes still give a stored
    // entry, just with no dots.
    forty.insert(forty.end(), 6, 0xEE);
    for (const auto& [bytes, dots] : std::vector<std::pair<Bytes, std::size_t>>{{two, 2}, {forty, 2}, {Bytes(16, 1), 0}}) {
        const DownloadedStroke converted = convert(strokeWith(bytes));
        ASSERT_TRUE(converted.entry) << bytes.size();
        EXPECT_EQ(converted.entry->dots.size(), dots) << bytes.size();
    }
}

TEST(DownloadedStroke, TheEntryIsSynchronisedOpaqueBlackWithThePensTwelveCharactersAndThePagesAddress)
{
    Page page;
    page.section = 3;
    page.owner = 27;
    page.bookCode = 603;
    page.pageNumber = 12;
    EXPECT_EQ(downloadedNoteInfo(page), "3_27_603_12");

    const DownloadedStroke converted = convert(strokeWith(sampleEntry()));
    ASSERT_TRUE(converted.entry);
    const store::StrokeEntry& entry = *converted.entry;
    // The pen address loses its colons, leaving twelve hex characters.
    EXPECT_EQ(entry.mac, "a1b2c3d4e5f6");
    EXPECT_EQ(entry.noteInfo, "3_27_603_12");
    // 4278190080 is 0xFF000000.
    EXPECT_EQ(entry.penTipColor, 4278190080);
    EXPECT_TRUE(entry.isSynchronized);
    EXPECT_FALSE(entry.account) << "the store writes the run's account";
    EXPECT_EQ(entry.startTimeMilliSec, "1618846245000");
    EXPECT_EQ(entry.endTimeMilliSec, "1618846245850");
    // With one dot at (12.25, 30), the box is 1 by 1 with its origin half a unit above and to the
    // left of the dot.
    EXPECT_EQ(entry.dotContainerRectStr, "{{11.75, 29.5}, {1, 1}}");
    EXPECT_TRUE(entry.ombrithJsonStr.empty());
}

TEST(DownloadedStroke, TimesAreTheNearestWholeMillisecondTiesToEven)
{
    const std::vector<std::pair<double, std::string>> cases{
        {1618846245000.5, "1618846245000"}, {1618846245001.5, "1618846245002"}, {1618846245000.49, "1618846245000"},
        {1618846245000.51, "1618846245001"}, {1e20, "100000000000000000000"}, {-0.4, "-0"}, {0, "0"}};
    for (const auto& [time, text] : cases)
        EXPECT_EQ(millisecondText(time), text) << time;
}

TEST(DownloadedStroke, LinksBecomeTheProgramsLinkTextsOrDropTheStroke)
{
    const std::string uid = "1618846245000";
    struct LinkCase {
        const char* name;
        std::optional<std::string> type;
        std::optional<LinkData> data;
        bool stored;
        bool reported;
        std::string text;
    };
    // A YouTube time is whole seconds cut down from milliseconds, so 61999 gives "61" and 999
    // gives "0". A URL drops its time. A pdf link or no link type keeps the stroke with an empty
    // link text.
    const std::vector<LinkCase> cases{
        {"audio", "audio", LinkData{"1_000000000001.m4a", 1500}, true, false,
         AudioCMD{"audio", uid, "audio", "1_000000000001.m4a", "1500"}.jsonString()},
        {"youtube", "youtube", LinkData{"dQw4w9WgXcQ", 61999}, true, false,
         PlayCMD{"play", uid, "youtube", "dQw4w9WgXcQ", "https://video.example/watch?v=dQw4w9WgXcQ", "61"}.jsonString()},
        {"youtube under a second", "youtube", LinkData{"v", 999}, true, false,
         PlayCMD{"play", uid, "youtube", "v", "https://video.example/watch?v=v", "0"}.jsonString()},
        {"url with a time", "url", LinkData{"https://example.com/a", 5000}, true, false,
         PlayCMD{"url", uid, "url", "", "https://example.com/a", ""}.jsonString()},
        {"pdf", "pdf", LinkData{"x", 1}, true, false, ""},
        {"no link type", std::nullopt, LinkData{"x", 1}, true, false, ""},
        {"url without link data", "url", std::nullopt, false, true, ""},
        {"audio without link data", "audio", std::nullopt, false, true, ""},
        {"audio without time", "audio", LinkData{"1_000000000001.m4a", std::nullopt}, false, false, ""},
        {"youtube without uri", "youtube", LinkData{std::nullopt, 1000}, false, false, ""},
        {"url without uri", "url", LinkData{std::nullopt, std::nullopt}, false, false, ""},
    };
    for (const LinkCase& c : cases) {
        Stroke stroke = strokeWith(sampleEntry());
        stroke.linkType = c.type;
        stroke.linkData = c.data;
        const DownloadedStroke converted = convert(stroke);
        // Missing link data drops the stroke and flags a decoding failure. Link data without its
        // time or URI drops the stroke with no flag.
        EXPECT_EQ(converted.entry.has_value(), c.stored) << c.name;
        EXPECT_EQ(converted.decodingFailed, c.reported) << c.name;
        if (converted.entry) {
            EXPECT_EQ(converted.entry->ombrithJsonStr, c.text) << c.name;
        }
    }
}

TEST(DownloadedStroke, DotsThatAreNotStrictBase64DropTheStrokeWithAReport)
{
    // Rejected in turn: a length that is not a multiple of four, a line break, padding before the
    // end, and the URL-safe '-' and '_' characters.
    for (const std::string dots : {"CgAAAAA", "CgAA\nAAA/", "CgAAAA=/", "Cg-_AAA/"}) {
        // The dots are overwritten next, so this stroke only supplies the other fields.
        Stroke stroke = strokeWith({});
        stroke.dots = dots;
        const DownloadedStroke converted = convert(stroke);
        EXPECT_FALSE(converted.entry) << dots;
        EXPECT_TRUE(converted.decodingFailed) << dots;
    }
}

} // namespace
} // namespace quorvel::sync
