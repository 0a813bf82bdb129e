// The fast page reader against the records' strict reader: on every text they agree on whether it
// reads and on what it holds.
#include "sync/StrokePageJson.h"

#include "platform/Base64.h"

#include <gtest/gtest.h>

#include <QByteArray>

namespace quorvel::sync {
namespace {

// Base64-encodes the given text with Qt. These are the strings the readers are fed as element
// data.
std::string base64(std::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size())).toBase64().toStdString();
}

// The sample page has escaped quotes and non-ASCII text in bookName, a fractional startTime, and
// an about member. Its second stroke has empty dots and an updated value written as 1.6e12.
const std::string kPage =
    R"({"version":2,"page":{"section":3,"owner":27,"bookCode":603,"bookName":"Idea \"pad\" 한글","pageNumber":12,)"
    R"("category":"Quorvel","totalPages":0,"about":{"language":["en-US"],"hint":[]},"strokes":[)"
    R"({"linkType":"audio","linkData":{"uri":"1_000000000001.m4a","time":1500},"color":4278190080,"thickness":0.2,)"
    R"("penTipType":0,"strokeType":0,"startTime":1618846245000.5,"mac":"a1:b2:c3:d4:e5:f6","dots":"CgAAAAA/","dotCount":1,"updated":1618846246000},)"
    R"({"color":255,"startTime":1618846245000,"mac":"a1:b2","dots":"","dotCount":0,"updated":1.6e12}]}})";

// A reply around `elements` (each an element object's text), with the other members as given.
std::string reply(const std::string& elements, const std::string& rest =
                      R"("nextDataPointer":"p1","previousDataPointer":"p0","totalDataSize":10,"hasMore":true)")
{
    // The rest argument lets a case drop members or give them other types, while the defaults give
    // a reply with all four members.
    return R"({"kind":"inkstore#data","totalElements":1,"resultElements":[)" + elements + "]," + rest + "}";
}

std::string element(const std::string& data, const std::string& rest = R"("dataSize":10)")
{
    // The rest argument works the same way for an element's trailing members.
    return R"({"userDataId":"u","uploadHandle":"h","mimeType":"application/vnd.tessam.stroke.v2+json","data":")" + data +
           R"(","tag":"3_27_603_12","createDate":"c","uploadDate":"d",)" + rest + "}";
}

struct Case {
    const char* name;
    std::string text;
};

TEST(StrokePageJson, RepliesReadExactlyWhereTheStrictReaderReadsThem)
{
    // The sample page encoded as element data, shared by most reply cases.
    const std::string data = base64(kPage);
    std::string slashed = base64(std::string_view("\xFF\xFE\xFF", 3));  // "/" may come escaped
    // Each "/" becomes "\/". The inserted backslash moves the slash to at+1, so the search goes on
    // at at+2.
    for (std::size_t at = slashed.find('/'); at != std::string::npos; at = slashed.find('/', at + 2))
        slashed.replace(at, 1, "\\/");
    // Pins the encoded text, so the case really holds escaped slashes.
    ASSERT_EQ(slashed, "\\/\\/7\\/");
    // The list mixes accepted and rejected replies. The test only requires the two readers to
    // agree, not which replies are accepted.
    const std::vector<Case> cases{
        {"whole", reply(element(data))},
        {"two elements", reply(element(data) + "," + element(base64(R"({"page":{}})")))},
        {"escaped data", reply(element(slashed))},
        {"unknown members", reply(element(data, R"("dataSize":10,"x":{"y":[1,{"z":null}]})"),
                                  R"("nextDataPointer":"","previousDataPointer":"","totalDataSize":0,"hasMore":false,"extra":[true])")},
        {"data not Base64", reply(element("abc"))},
        {"data with a line break", reply(element(data.substr(0, 8) + "\\n" + data.substr(8)))},
        {"empty data", reply(element(""))},
        {"no elements", reply("")},
        {"whole-valued float counts", reply(element(data, R"("dataSize":10.0)"))},
        {"blanks around", "  \n" + reply(element(data)) + " \t\n"},
        {"no previousDataPointer", reply(element(data), R"("nextDataPointer":"p1","totalDataSize":10,"hasMore":true)")},
        {"no totalDataSize", reply(element(data), R"("nextDataPointer":"p1","previousDataPointer":"p0","hasMore":true)")},
        {"totalDataSize beyond 32 bits", reply(element(data), R"("nextDataPointer":"p1","previousDataPointer":"p0","totalDataSize":2147483648,"hasMore":true)")},
        {"fractional size", reply(element(data, R"("dataSize":10.5)"))},
        {"size beyond 64 bits", reply(element(data, R"("dataSize":18446744073709551616)"))},
        {"hasMore as text", reply(element(data), R"("nextDataPointer":"p1","previousDataPointer":"p0","totalDataSize":10,"hasMore":"true")")},
        {"null pointer", reply(element(data), R"("nextDataPointer":null,"previousDataPointer":"p0","totalDataSize":10,"hasMore":true)")},
        {"element without dataSize", reply(element(data, R"("other":1)"))},
        {"data as a number", reply(R"({"userDataId":"u","uploadHandle":"h","mimeType":"m","data":5,"tag":"t","createDate":"c","uploadDate":"d","dataSize":1})")},
        {"elements not an array", R"({"kind":"k","totalElements":1,"resultElements":{},"nextDataPointer":"p","previousDataPointer":"p","totalDataSize":1,"hasMore":false})"},
        {"text after the object", reply(element(data)) + " {}"},
        {"a NUL and more after the object", reply(element(data)) + std::string("\0{}", 3)},
        {"an array", "[" + reply(element(data)) + "]"},
        {"not JSON", "{\"kind\":"},
        {"bad escape", reply(element(data), R"("nextDataPointer":"p\q","previousDataPointer":"p0","totalDataSize":10,"hasMore":true)")},
    };
    for (const Case& c : cases) {
        std::string why;
        // why gets the fast reader's reason for refusing, which is printed when the two readers
        // disagree.
        const auto fast = readStrokePageReply(c.text, c.text.size(), &why);
        const auto strict = decodeJson<InkServerReceivedData>(c.text);
        ASSERT_EQ(fast.has_value(), strict.has_value()) << c.name << ": " << why;
        // When both readers reject the text, there is nothing more to compare.
        if (!fast)
            continue;
        EXPECT_EQ(fast->nextDataPointer, strict->nextDataPointer) << c.name;
        EXPECT_EQ(fast->hasMore, strict->hasMore) << c.name;
        ASSERT_EQ(fast->pageTexts.size(), strict->resultElements.size()) << c.name;
        for (std::size_t i = 0; i < fast->pageTexts.size(); ++i) {
            // Data that is not strict Base64 gives an empty entry in pageTexts while the reply as
            // a whole still reads, as in "data not Base64".
            const auto bytes = platform::decodeBase64Strict(strict->resultElements[i].data);
            ASSERT_EQ(fast->pageTexts[i].has_value(), bytes.has_value()) << c.name << " " << i;
            if (bytes) {
                EXPECT_EQ(*fast->pageTexts[i], std::string(bytes->begin(), bytes->end())) << c.name << " " << i;
            }
        }
    }
}

TEST(StrokePageJson, DecodedPagesAreReadyForTheFastReaderWithoutACopy)
{
    const std::string text = reply(element(base64(kPage)));
    const auto fast = readStrokePageReply(text, text.size());
    ASSERT_TRUE(fast && fast->pageTexts.size() == 1 && fast->pageTexts[0]);
    // Each decoded page keeps at least kJsonReadPadding spare bytes beyond its length, so it can
    // be passed to the page reader as it is.
    EXPECT_GE(fast->pageTexts[0]->capacity(), fast->pageTexts[0]->size() + kJsonReadPadding);
    EXPECT_EQ(*fast->pageTexts[0], kPage);
}

TEST(StrokePageJson, PagesReadExactlyWhereTheStrictReaderReadsThem)
{
    // Wraps the given stroke members in a page whose other required members are all present.
    const auto stroke = [](const std::string& members) {
        return R"({"version":2,"page":{"section":1,"owner":2,"bookCode":3,"bookName":"b","pageNumber":4,"strokes":[)" +
               members + "]}}";
    };
    // The members that the minimal stroke case holds. Other cases add to these or replace them.
    const std::string minimal = R"("color":1,"startTime":1,"mac":"m","dots":"","dotCount":0,"updated":2)";
    const std::vector<Case> cases{
        {"sample", kPage},
        {"no version", R"({"page":{"section":1,"owner":2,"bookCode":3,"bookName":"b","pageNumber":4,"strokes":[]}})"},
        {"other version", R"({"version":1,"page":{"section":1,"owner":2,"bookCode":3,"bookName":"b","pageNumber":4,"strokes":[]}})"},
        {"minimal stroke", stroke("{" + minimal + "}")},
        {"null link type", stroke(R"({"linkType":null,"linkData":null,)" + minimal + "}")},
        {"empty link data", stroke(R"({"linkType":"url","linkData":{},)" + minimal + "}")},
        {"link time as float", stroke(R"({"linkData":{"time":2.0},)" + minimal + "}")},
        {"strokeType ignored", stroke(R"({"strokeType":"any",)" + minimal + "}")},
        {"big startTime", stroke(R"({"color":1,"startTime":18446744073709551616,"mac":"m","dots":"","dotCount":0,"updated":2})")},
        {"no page", R"({"version":2})"},
        {"no bookName", R"({"page":{"section":1,"owner":2,"bookCode":3,"pageNumber":4,"strokes":[]}})"},
        {"no dotCount", stroke(R"({"color":1,"startTime":1,"mac":"m","dots":"","updated":2})")},
        {"colour as text", stroke(R"({"color":"1","startTime":1,"mac":"m","dots":"","dotCount":0,"updated":2})")},
        {"thickness beyond a float", stroke(R"({"thickness":1e39,)" + minimal + "}")},
        {"link data not an object", stroke(R"({"linkData":"x",)" + minimal + "}")},
        {"link uri as a number", stroke(R"({"linkData":{"uri":1},)" + minimal + "}")},
        {"updated overflows", stroke(R"({"color":1,"startTime":1,"mac":"m","dots":"","dotCount":0,"updated":1e400})")},
        {"strokes not an array", R"({"page":{"section":1,"owner":2,"bookCode":3,"bookName":"b","pageNumber":4,"strokes":{}}})"},
        {"empty text", ""},
        {"a NUL after the page", kPage + std::string("\0", 1)},
    };
    for (const Case& c : cases) {
        std::string why;
        // readInkServerPage is checked against decodeJson<InkServerData> on each text.
        const auto fast = readInkServerPage(c.text, c.text.size(), &why);
        const auto strict = decodeJson<InkServerData>(c.text);
        ASSERT_EQ(fast.has_value(), strict.has_value()) << c.name << ": " << why;
        if (!fast)
            continue;
        Page expected = strict->page;
        // about is blanked before the comparison, so the fast reader is required to leave about
        // empty.
        expected.about = {};
        EXPECT_EQ(fast->page, expected) << c.name;
    }
}

} // namespace
} // namespace quorvel::sync
