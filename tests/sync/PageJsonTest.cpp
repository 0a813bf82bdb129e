/*
 * Tests the text that InkServerData::jsonString writes for a page. The text must have no
 * whitespace, a fixed key order for a bare stroke, and nine page keys with fixed category and
 * totalPages values. It must also have the shortest form for thickness. The text must parse to the
 * same object as the library's json conversion and decode back to equal strokes. An invalid UTF-8
 * text or a non-finite number must give an empty string and a trace.
 */
#include "sync/DefaultAbout.h"
#include "sync/InkServerRecords.h"

#include "fakes/TraceCapture.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel::sync {
namespace {

// A stroke with every optional member set, so the written text starts with linkType.
Stroke sampleStroke()
{
    Stroke stroke;
    stroke.linkType = "youtube";
    stroke.linkData = LinkData{"dQw4w9WgXcQ", 12000};
    stroke.color = 4278190080;
    stroke.thickness = 0.2f;
    stroke.penTipType = 0;
    stroke.startTime = 1618846245000;
    stroke.mac = "a1:b2:c3:d4:e5:f6";
    stroke.dots = "AgEAAAA/AABEQQAACkJaLQw=";
    stroke.dotCount = 1;
    stroke.updated = 1618846245850.25;
    return stroke;
}

InkServerData samplePage()
{
    InkServerData data;
    data.page.section = 3;
    data.page.owner = 27;
    data.page.bookCode = 601;
    // The book name holds a quote, a backslash, a control byte, a newline, non-ASCII letters and
    // DEL, so the escaping is tested.
    data.page.bookName = "Idea pad for \"notes\" \\ \x01\n 한글 \x7f";
    data.page.pageNumber = 12;
    // The second stroke is default-built, to show which keys are written with no optional member.
    data.page.strokes = {sampleStroke(), Stroke{}};
    data.page.about = makeDefaultAbout(1, {"ko-KR"});
    return data;
}

TEST(PageJson, WritesNineCompactPageKeysAndTheShortestThickness)
{
    InkServerData data = samplePage();
    // A plain name keeps the spaces of the sample name out of the whitespace check below.
    data.page.bookName = "Note";
    const std::string text = data.jsonString();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of(" \t\r\n"), std::string::npos) << text;
    // The float 0.2f is written as 0.2, not as the longer digits of its double value.
    EXPECT_NE(text.find(R"("thickness":0.2,)"), std::string::npos);
    // The empty stroke writes no optional key.
    EXPECT_NE(text.find(R"([{"linkType":"youtube",)"), std::string::npos);
    EXPECT_NE(text.find(R"(},{"color":0,"strokeType":0,"startTime":0,"mac":"","dots":"","dotCount":0,"updated":0}])"),
              std::string::npos) << text;

    const json page = json::parse(text).at("page");
    // category and totalPages are never set on the page but are still written. The asserted values
    // show they are fixed.
    EXPECT_EQ(page.size(), 9u);
    EXPECT_EQ(page.at("category"), "Quorvel");
    EXPECT_EQ(page.at("totalPages"), 0);
    EXPECT_EQ(page.at("about"), json::parse(R"({"language":["en-US","ko-KR"],"hint":[]})"));
    EXPECT_EQ(json::parse(text).at("version"), 2);
}

TEST(PageJson, ReadsBackEqualToTheLibraryEncoding)
{
    const InkServerData data = samplePage();
    // The parsed text equals the library's own encoding of the same data.
    EXPECT_EQ(json::parse(data.jsonString()), json(data));
    const auto decoded = decodeJson<InkServerData>(data.jsonString());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->page.strokes, data.page.strokes);
    // The escaped name decodes back byte for byte.
    EXPECT_EQ(decoded->page.bookName, data.page.bookName);
}

TEST(PageJson, TextsThatCannotBeWrittenGiveNothingWithATrace)
{
    const struct {
        const char* what;
        void (*spoil)(InkServerData&);
    } cases[] = {
        {"mac not UTF-8", [](InkServerData& d) { d.page.strokes[0].mac = "a1\xff"; }},
        {"dots not UTF-8 past a plain start", [](InkServerData& d) { d.page.strokes[1].dots = "0123456789abcdef\xff"; }},
        {"book name cut inside a character", [](InkServerData& d) { d.page.bookName = "\xed\x95"; }},
        {"a surrogate", [](InkServerData& d) { d.page.about.language[1] = "\xed\xa0\x80"; }},
        {"an infinite time", [](InkServerData& d) { d.page.strokes[1].updated = INFINITY; }},
        {"a NaN thickness", [](InkServerData& d) { d.page.strokes[0].thickness = NAN; }},
    };
    // A fresh trace capture per case means the trace check sees only that case's output.
    for (const auto& c : cases) {
        fakes::TraceCapture traces;
        InkServerData data = samplePage();
        c.spoil(data);
        EXPECT_EQ(data.jsonString(), "") << c.what;
        EXPECT_TRUE(traces.contains("InkServerJsonEncoding Error:")) << c.what;
    }
}

} // namespace
} // namespace quorvel::sync
