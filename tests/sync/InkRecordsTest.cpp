/*
 * Tests the JSON records exchanged with the ink server and the file storage, and the default
 * "about" block. Most tests start from one complete valid object and change a single member with
 * `with`, which can set it, replace it or remove it. The test then checks whether decoding the
 * dumped text still succeeds. Further checks compare decoded values and confirm that optional
 * members are left out when written. They also check round trips and the trace lines written when
 * a text cannot be encoded.
 */
#include "sync/DefaultAbout.h"
#include "sync/InkServerRecords.h"
#include "sync/InkStorageRecords.h"

#include "fakes/TraceCapture.h"
#include "platform/UserDefaults.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace quorvel::sync {
namespace {

// A JSON object with one member set, replaced or (given a discarded value) removed.
json with(json object, const char* key, json value)
{
    // A discarded value marks the key for removal. The object is taken by value, so the shared
    // sample constants are never changed.
    if (value.is_discarded())
        object.erase(key);
    else
        object[key] = std::move(value);
    return object;
}

// A discarded json never appears in parsed text, which makes it a safe marker for "remove this
// key" in `with`.
const json kGone = json(json::value_t::discarded);

const json kStroke = json::parse(R"({"linkType":"audio","linkData":{"uri":"a.m4a","time":1500},"color":4278190080,
    "thickness":0.2,"penTipType":0,"strokeType":0,"startTime":1618846245000,"mac":"a1:b2","dots":"AA==",
    "dotCount":1,"updated":1618846246000.5})");
const json kPage = json{{"section", 3}, {"owner", 27}, {"bookCode", 601}, {"bookName", "Note"}, {"category", "Quorvel"},
                        {"totalPages", 0}, {"pageNumber", 1}, {"strokes", json::array({kStroke})},
                        {"about", json::parse(R"({"language":["en-US"],"hint":[]})")}};
const json kData = json{{"version", 2}, {"page", kPage}};

// Dumps the object to text and runs the text decoder, so each case goes through the same path as a
// server reply.
template <typename T>
bool decodes(const json& value)
{
    return decodeJson<T>(value.dump()).has_value();
}

json strokeWith(const char* key, json value)
{
    // Rebuilds the page and the data around one changed stroke. For example, strokeWith("color",
    // 3.5) gives kData whose only stroke has a color of 3.5.
    return with(kData, "page", with(kPage, "strokes", json::array({with(kStroke, key, std::move(value))})));
}

TEST(InkServerRecords, DecodeFollowsTheRequiredOptionalAndUnreadRules)
{
    // These cases set the rules. page and bookName are required, and a null bookName counts as
    // missing. version, category, totalPages and about may be missing or of any type. linkType may
    // be null but not a number. color must be a whole number within signed 64 bits: 3.0 and -2^63
    // pass, while 3.5, "3", 2^63 and 1e300 fail. thickness must fit a float, so 1e39 fails.
    // Unknown members are ignored.
    const struct {
        const char* what;
        json value;
        bool decodes;
    } cases[] = {
        {"complete", kData, true},
        {"version 1", with(kData, "version", 1), true},
        {"no version", with(kData, "version", kGone), true},
        {"no page", with(kData, "page", kGone), false},
        {"other category, totalPages, about", with(kData, "page", with(with(with(kPage, "category", 5), "totalPages", "x"), "about", 1)), true},
        {"no category, totalPages, about", with(kData, "page", with(with(with(kPage, "category", kGone), "totalPages", kGone), "about", kGone)), true},
        {"no bookName", with(kData, "page", with(kPage, "bookName", kGone)), false},
        {"null bookName", with(kData, "page", with(kPage, "bookName", nullptr)), false},
        {"strokeType 3", strokeWith("strokeType", 3), true},
        {"no strokeType", strokeWith("strokeType", kGone), true},
        {"null linkType", strokeWith("linkType", nullptr), true},
        {"numeric linkType", strokeWith("linkType", 1), false},
        {"no dotCount", strokeWith("dotCount", kGone), false},
        {"color 3.0", strokeWith("color", 3.0), true},
        {"color 3.5", strokeWith("color", 3.5), false},
        {"color \"3\"", strokeWith("color", "3"), false},
        {"color 2^63", strokeWith("color", json::parse("9223372036854775808")), false},
        {"color -2^63", strokeWith("color", json::parse("-9223372036854775808")), true},
        {"color 1e300", strokeWith("color", 1e300), false},
        {"thickness beyond float", strokeWith("thickness", 1e39), false},
        {"startTime as integer", strokeWith("startTime", 5), true},
        {"startTime as text", strokeWith("startTime", "5"), false},
        {"linkData not an object", strokeWith("linkData", "a.m4a"), false},
        {"linkData time as text", strokeWith("linkData", json{{"time", "1"}}), false},
        {"unknown member", strokeWith("pressure", 1), true},
        {"page an array", json{{"page", json::array()}}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodes<InkServerData>(c.value), c.decodes) << c.what;
}

TEST(InkServerRecords, DecodedPageTakesFixedValuesAndADefaultAbout)
{
    platform::InMemoryUserDefaults defaults;
    // Interface language 1 puts en-US first in the default about, as the DefaultAbout test below
    // shows.
    defaults.set("supportingAppLanguage", std::int64_t{1});
    const auto data = decodeInkServerData(strokeWith("linkType", kGone).dump(), defaults);
    ASSERT_TRUE(data);
    // The decoded page takes the default built from defaults, not the about object in the sent
    // JSON.
    EXPECT_EQ(data->page.about, makeDefaultAbout(defaults));
    EXPECT_EQ(data->page.about.language.front(), "en-US");
    const Stroke& stroke = data->page.strokes.at(0);
    // A missing linkType decodes to an empty optional, not an empty string.
    EXPECT_FALSE(stroke.linkType);
    EXPECT_EQ(stroke.linkData, (LinkData{"a.m4a", 1500}));
    EXPECT_EQ(stroke.color, 4278190080);
    EXPECT_EQ(stroke.updated, 1618846246000.5);

    // Optional members that were absent stay absent when written back.
    auto bare = kStroke;
    for (const char* key : {"linkType", "linkData", "thickness", "penTipType"})
        bare.erase(key);
    const json written = *decodeJson<Stroke>(bare.dump());
    for (const char* key : {"linkType", "linkData", "thickness", "penTipType"})
        EXPECT_FALSE(written.contains(key)) << key;
    // strokeType was present as 0 and is still written. Only the four erased keys disappear.
    EXPECT_EQ(written.at("strokeType"), 0);
}

TEST(InkServerRecords, LinkDataWritesOnlyWhatItHolds)
{
    // An empty object decodes to a LinkData with neither member, and that value writes back as
    // "{}".
    EXPECT_EQ(decodeJson<LinkData>("{}"), LinkData{});
    EXPECT_EQ(LinkData{}.jsonString(), "{}");
    // Members are written in key order, time before uri, and a missing uri is left out.
    EXPECT_EQ((LinkData{"a.m4a", 1500}).jsonString(), R"({"time":1500,"uri":"a.m4a"})");
    EXPECT_EQ((LinkData{std::nullopt, -5}).jsonString(), R"({"time":-5})");
    fakes::TraceCapture traces;
    // A uri ending in a lone UTF-8 lead byte cannot be written. The result is an empty string and
    // a trace, not an error.
    EXPECT_EQ((LinkData{"\xc3", 1}).jsonString(), "");
    EXPECT_TRUE(traces.contains("audioData Error:"));
}

TEST(InkServerRecords, ReceivedDataChecksEveryMemberAndThe32BitCounts)
{
    // dataSize and the two counts must fit signed 32 bits. 2^31 fails, but -2^31 passes.
    const json element{{"userDataId", "u"}, {"uploadHandle", "h"}, {"mimeType", "application/json"}, {"data", "e30="},
                       {"tag", "3_27_601_1"}, {"createDate", "c"}, {"uploadDate", "d"}, {"dataSize", 2}};
    const json reply{{"kind", "k"}, {"totalElements", 1}, {"resultElements", json::array({element})},
                     {"nextDataPointer", "n"}, {"previousDataPointer", "p"}, {"totalDataSize", 2}, {"hasMore", false}};
    const struct {
        const char* what;
        json value;
        bool decodes;
    } cases[] = {
        {"complete", reply, true},
        {"totalElements 2^31", with(reply, "totalElements", 2147483648), false},
        {"totalElements -2^31", with(reply, "totalElements", -2147483648LL), true},
        {"totalDataSize 2^31", with(reply, "totalDataSize", 2147483648), false},
        {"no hasMore", with(reply, "hasMore", kGone), false},
        {"hasMore as 0", with(reply, "hasMore", 0), false},
        {"no previousDataPointer", with(reply, "previousDataPointer", kGone), false},
        {"element without dataSize", with(reply, "resultElements", json::array({with(element, "dataSize", kGone)})), false},
        {"element dataSize 2^31", with(reply, "resultElements", json::array({with(element, "dataSize", 2147483648)})), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodes<InkServerReceivedData>(c.value), c.decodes) << c.what;
    // Decoding and then re-encoding gives the same object, so no member is dropped or renamed.
    EXPECT_EQ(json(*decodeJson<InkServerReceivedData>(reply.dump())), reply);
}

TEST(InkStorageRecords, DecodeFollowsTheRequiredAndOptionalRules)
{
    using namespace InkStorageData;
    // The file size is above 2^31, which checks that fileSize is read wider than 32 bits.
    const json file{{"fileName", "1618846245000_123456789012.m4a"}, {"fileSize", 3000000000}};
    const json list{{"kind", "k"}, {"nextPageToken", "t"}, {"totalElements", 1}, {"resultElements", json::array({file})}};
    const json location{{"createdAt", "c"}, {"expiredAt", "e"}, {"requestHeaders", {{"Content-Type", "audio/mp4"}}},
                        {"requestUri", "https://storage.example/x"}};
    // Each case decodes inside the table itself and is compared to its expected result below.
    const struct {
        const char* what;
        bool decodes;
        bool expected;
    } cases[] = {
        {"list", decodes<InkStorageFileListData>(list), true},
        {"list without token", decodes<InkStorageFileListData>(with(list, "nextPageToken", kGone)), true},
        {"list with null token", decodes<InkStorageFileListData>(with(list, "nextPageToken", nullptr)), true},
        {"list with numeric token", decodes<InkStorageFileListData>(with(list, "nextPageToken", 2)), false},
        {"list without kind", decodes<InkStorageFileListData>(with(list, "kind", kGone)), false},
        {"list without totalElements", decodes<InkStorageFileListData>(with(list, "totalElements", kGone)), false},
        {"file without size", decodes<InkStorageFileListData>(with(list, "resultElements", json::array({with(file, "fileSize", kGone)}))), false},
        {"location", decodes<InkStorageFileUploadURLData>(location), true},
        {"location without headers", decodes<InkStorageFileUploadURLData>(with(location, "requestHeaders", kGone)), true},
        {"headers without Content-Type", decodes<InkStorageFileUploadURLData>(with(location, "requestHeaders", json::object())), false},
        {"headers with contentType", decodes<InkStorageFileUploadURLData>(with(location, "requestHeaders", {{"contentType", "a"}})), false},
        {"location without createdAt", decodes<InkStorageFileUploadURLData>(with(location, "createdAt", kGone)), false},
        {"location without expiredAt", decodes<InkStorageFileUploadURLData>(with(location, "expiredAt", kGone)), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.decodes, c.expected) << c.what;

    const auto read = decodeJson<InkStorageFileListData>(with(list, "nextPageToken", nullptr).dump());
    // A null token reads as no token, which ends a scan in the same way as a missing one.
    EXPECT_FALSE(read->nextPageToken);
    EXPECT_EQ(read->resultElements.at(0).fileSize, 3000000000);
    // RequestHeaders writes its member under the hyphenated key the decoder requires.
    EXPECT_EQ(json(RequestHeaders{"audio/mp4"}).dump(), R"({"Content-Type":"audio/mp4"})");
}

TEST(DefaultAbout, InterfaceLanguageThenTheSystemsFirstLanguage)
{
    // Interface language 1 gives en-US and 0 gives ko-KR, and 7 also gives ko-KR. Only the
    // system's first language is appended after it. With no system languages, the list holds just
    // the interface one.
    EXPECT_EQ(makeDefaultAbout(1, {"ko-KR", "en-US"}).language, (std::vector<std::string>{"en-US", "ko-KR"}));
    EXPECT_EQ(makeDefaultAbout(0, {"en-GB"}).language, (std::vector<std::string>{"ko-KR", "en-GB"}));
    EXPECT_EQ(makeDefaultAbout(7, {}).language, (std::vector<std::string>{"ko-KR"}));
    EXPECT_TRUE(makeDefaultAbout(1, {"ko-KR"}).hint.empty());
}

} // namespace
} // namespace quorvel::sync
