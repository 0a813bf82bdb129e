/*
 * Tests makeStrokeForInkServer and the helpers it uses. A link command's JSON becomes linkType and
 * linkData: audio keeps its play time in milliseconds, video seconds are multiplied by 1000, and a
 * url has no time. Malformed or unknown links give no link at all. The tests also check which case
 * is traced and how recordings are noted once per page. Further checks cover the fixed stroke
 * members, time parsing, mac splitting, and link data that cannot be decoded. readWholeNumber is
 * tested on its own for its strict sign-and-digits rule.
 */
#include "sync/LinkReading.h"
#include "sync/StrokeConversion.h"

#include "bridge/LinkCommands.h"
#include "fakes/TraceCapture.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "sync/core/SyncErrorSink.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace quorvel::sync {
namespace {

using bridge::OmbrithJson::AudioCMD;
using bridge::OmbrithJson::PlayCMD;

std::string audioLink(std::string fileName, std::string playTimeMs)
{
    return AudioCMD{"audio", "1618846245000", "audio", std::move(fileName), std::move(playTimeMs)}.jsonString();
}

std::string videoLink(std::string seconds)
{
    return PlayCMD{"play", "1", "youtube", "dQw4w9WgXcQ", "https://www.youtube.com/watch?v=dQw4w9WgXcQ", std::move(seconds)}
        .jsonString();
}

store::ExtensionStrokeData stroke(std::string note, std::string link = {})
{
    store::ExtensionStrokeData data;
    data.mac = "a1b2c3d4e5f6";
    data.noteInfo = std::move(note);
    data.ombrithJsonStr = std::move(link);
    data.startTimeMilliSec = "1618846245000";
    data.endTimeMilliSec = "1618846245850";
    data.penTipColor = 4278190080;
    return data;
}

class ConversionTest : public ::testing::Test {
protected:
    // Converts into the shared members and returns the stroke just appended under the stroke's
    // note key.
    const Stroke& convert(const store::ExtensionStrokeData& data)
    {
        makeStrokeForInkServer(data, strokesInPage_, audioFiles_, errorSink_);
        return strokesInPage_.at(data.noteInfo).back();
    }

    platform::InMemoryUserDefaults defaults_;
    const platform::SystemClock clock_;
    platform::NotificationCenter notifications_;
    // Forwards each report to inkServerSyncErrorHandler. As the last conversion test shows, a
    // report leaves "inkServerSynchronizeState" set to "error" in defaults_.
    const SyncErrorReport errorSink_ = [this](const SyncErrorType& error) {
        inkServerSyncErrorHandler(error, defaults_, clock_, notifications_);
    };

    StrokesInPage strokesInPage_;
    AudioFileInfoDict audioFiles_;
};

TEST_F(ConversionTest, LinksBecomeTheirTypeAndLinkData)
{
    // A number must be sign and digits only, or it becomes 0. Video seconds are multiplied by
    // 1000. 9223372036854775 still fits signed 64 bits after that, but 9223372036854776 overflows
    // and becomes 0. The type match is case-sensitive, and a numeric member, a missing member or
    // non-object JSON gives no link at all.
    const struct {
        const char* what;
        std::string link;
        std::optional<std::string> type;
        std::optional<LinkData> data;
    } cases[] = {
        {"audio", audioLink("a.m4a", "1500"), "audio", LinkData{"a.m4a", 1500}},
        {"audio at no time", audioLink("a.m4a", ""), "audio", LinkData{"a.m4a", 0}},
        {"audio with a blank", audioLink("a.m4a", " 1"), "audio", LinkData{"a.m4a", 0}},
        {"audio with a plus", audioLink("a.m4a", "+15"), "audio", LinkData{"a.m4a", 15}},
        {"audio negative", audioLink("a.m4a", "-15"), "audio", LinkData{"a.m4a", -15}},
        {"audio with a fraction", audioLink("a.m4a", "15.0"), "audio", LinkData{"a.m4a", 0}},
        {"audio beyond 64 bits", audioLink("a.m4a", "9223372036854775808"), "audio", LinkData{"a.m4a", 0}},
        {"audio without a file", audioLink("", "1500"), "audio", LinkData{"", 1500}},
        {"youtube", videoLink("12"), "youtube", LinkData{"dQw4w9WgXcQ", 12000}},
        {"youtube with a plus", videoLink("+15"), "youtube", LinkData{"dQw4w9WgXcQ", 15000}},
        {"youtube with a fraction", videoLink("15.0"), "youtube", LinkData{"dQw4w9WgXcQ", 0}},
        {"youtube at the limit", videoLink("9223372036854775"), "youtube", LinkData{"dQw4w9WgXcQ", 9223372036854775000}},
        {"youtube past the limit", videoLink("9223372036854776"), "youtube", LinkData{"dQw4w9WgXcQ", 0}},
        {"url", PlayCMD{"url", "1", "url", "", "https://example.com", ""}.jsonString(), "url", LinkData{"https://example.com", std::nullopt}},
        {"no link", "", std::nullopt, std::nullopt},
        {"an array", "[1]", std::nullopt, std::nullopt},
        {"an empty object", "{}", std::nullopt, std::nullopt},
        {"a number member", R"({"type":"audio","cmd":"audio","uid":"1","fileName":"a.m4a","playTimeMs":1500})", std::nullopt, std::nullopt},
        {"a missing member", R"({"type":"audio","cmd":"audio","uid":"1","fileName":"a.m4a"})", std::nullopt, std::nullopt},
        {"url read as a video", R"({"type":"url","cmd":"url","uid":"1","url":"u"})", std::nullopt, std::nullopt},
        {"another type", R"({"type":"Audio","cmd":"audio","uid":"1","fileName":"a.m4a","playTimeMs":"1"})", std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const Stroke& converted = convert(stroke("3_27_601_1", c.link));
        EXPECT_EQ(converted.linkType, c.type) << c.what;
        EXPECT_EQ(converted.linkData, c.data) << c.what;
    }
    // Only a recording with a name is noted, under its page.
    EXPECT_EQ(audioFiles_, (AudioFileInfoDict{{"a.m4a", {"3_27_601_1"}}}));
    // None of these links caused a report, since the state key was never set.
    EXPECT_EQ(defaults_.stringForKey("inkServerSynchronizeState"), std::nullopt);
}

TEST_F(ConversionTest, OnlyAnUnknownTypeIsTraced)
{
    fakes::TraceCapture traces;
    convert(stroke("p", "[1]"));
    // Neither JSON that is not an object nor a known type missing its members is traced.
    convert(stroke("p", R"({"type":"url"})"));
    EXPECT_FALSE(traces.contains("Undefined type"));
    convert(stroke("p", R"({"type":"Audio"})"));
    // Only a type that matches no known name, here differing in case from "audio", writes the
    // trace.
    EXPECT_TRUE(traces.contains("Undefined type... return"));
}

TEST_F(ConversionTest, ARecordingIsNotedOncePerPage)
{
    convert(stroke("3_27_601_1", audioLink("r.m4a", "0")));
    convert(stroke("3_27_601_1", audioLink("r.m4a", "900")));
    // Each recording keeps a set of page keys, so a second stroke on the same page adds nothing.
    EXPECT_EQ(audioFiles_.at("r.m4a"), (std::set<std::string>{"3_27_601_1"}));
    convert(stroke("3_27_601_2", audioLink("r.m4a", "1800")));
    convert(stroke("", audioLink("s.m4a", "0")));
    EXPECT_EQ(audioFiles_.at("r.m4a"), (std::set<std::string>{"3_27_601_1", "3_27_601_2"}));
    // An empty page key is noted like any other key.
    EXPECT_EQ(audioFiles_.at("s.m4a"), (std::set<std::string>{""}));
    EXPECT_EQ(strokesInPage_.at("3_27_601_1").size(), 2u);
    EXPECT_EQ(strokesInPage_.at("").size(), 1u) << "a stroke without a page key is still kept";
}

TEST_F(ConversionTest, FixedMembersAndTimes)
{
    auto data = stroke("p");
    const Stroke& first = convert(data);
    EXPECT_EQ(first.color, 4278190080);
    EXPECT_EQ(first.thickness, 0.2f);
    EXPECT_EQ(first.penTipType, 0);
    EXPECT_EQ(first.startTime, 1618846245000.0);
    EXPECT_EQ(first.updated, 1618846245850.0);
    // A stroke without dots writes empty dots and a count of zero.
    EXPECT_EQ(first.dots, "");
    EXPECT_EQ(first.dotCount, 0);

    for (const char* text : {" 1", "1 ", "", "1e999", "-1e999", "nan", "inf", "0x10", "12ab"})
        EXPECT_EQ(inkStoreTime(text), 0.0) << text;
    // A fraction and a sign are accepted.
    EXPECT_EQ(inkStoreTime("1618846245000.5"), 1618846245000.5);
    EXPECT_EQ(inkStoreTime("-3"), -3.0);
}

TEST_F(ConversionTest, MacIsCutIntoPairsOfCharacters)
{
    const struct {
        const char* mac;
        const char* text;
    } cases[] = {
        {"a1b2c3d4e5f6", "a1:b2:c3:d4:e5:f6"}, {"abc", "ab:c"},     {"a", "a"},         {"", ""},
        {"a1:b2", "a1::b:2"},                  {"a한b", "a한:b"},  {"e\xcc\x81" "fg", "e\xcc\x81" "f:g"},
        {"\r\nab", "\r\na:b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(inkStoreMacText(c.mac), c.text) << c.mac;
}

TEST_F(ConversionTest, UndecodableLinkDataIsReportedAndEmpty)
{
    fakes::TraceCapture traces;
    // Link data without a uri traces a missing name but reports nothing, so the state key stays
    // unset.
    EXPECT_EQ(getAudioFileName(R"({"time":1})", errorSink_), "");
    EXPECT_TRUE(traces.contains("getAudioFileName(linkData:) fileName is nil... return"));
    EXPECT_FALSE(defaults_.stringForKey("inkServerSynchronizeState"));

    // Link data that is not an object traces the input and the decoding error. It also goes
    // through the sink, which sets the state to "error".
    EXPECT_EQ(getLinkDataFromLinkDataString("[]", errorSink_), LinkData{});
    EXPECT_TRUE(traces.contains("linkdataString: []"));
    EXPECT_TRUE(traces.contains("LinkData decoding error:"));
    EXPECT_EQ(defaults_.stringForKey("inkServerSynchronizeState"), "error");
    EXPECT_EQ(getAudioFileName("", errorSink_), "");
}

TEST(ReadWholeNumber, SignAndDigitsOnly)
{
    const struct {
        const char* text;
        std::optional<std::int64_t> value;
    } cases[] = {
        {"0", 0}, {"+15", 15}, {"-15", -15}, {"007", 7}, {"-9223372036854775808", INT64_MIN},
        {"9223372036854775807", INT64_MAX}, {"9223372036854775808", std::nullopt}, {"", std::nullopt},
        {"+", std::nullopt}, {"-", std::nullopt}, {"+-5", std::nullopt}, {"--5", std::nullopt}, {" 1", std::nullopt},
        {"1 ", std::nullopt}, {"1.0", std::nullopt}, {"1e3", std::nullopt}, {"٣", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readWholeNumber(c.text), c.value) << c.text;
}

} // namespace
} // namespace quorvel::sync
