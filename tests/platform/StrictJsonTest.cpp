// The one strict reader behind the bridge, synchronisation, account and firmware replies: which number
// forms count as whole numbers, and how a list of objects reads.
//
// Before there was one reader, each reply family had its own rule for whole numbers:
//
//   form                      bridge   sync   account   now
//   3                         yes      yes    yes       yes
//   3.0                       yes      yes    no        yes
//   3.5                       no       no     no        no
//   -2^63, 2^63 - 1           yes      yes    yes       yes
//   2^63 (integer)            no       no     no        no
//   2^53 as a float           yes      yes    no        yes
//   2^53 + 2 as a float       yes      no     no        no
//   1e18 as a float           yes      no     no        no
//   "3", true, null           no       no     no        no
//
// Now every reply takes the sync rule, the strictest one the JSON decoders of the replies' senders
// allow: a whole number written without fraction, or with a zero fraction only where a double still
// holds every integer exactly.
#include "platform/StrictJson.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <string_view>

using namespace quorvel::platform;
using namespace std::string_view_literals;

TEST(StrictJson, WholeNumberForms)
{
    struct Case {
        const char* name;
        json value;
        std::optional<std::int64_t> whole;
    };
    const Case cases[] = {
        {"integer", 3, 3},
        {"negative integer", -3, -3},
        {"zero fraction", 3.0, 3},
        {"fraction", 3.5, std::nullopt},
        {"lowest 64-bit", std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::min()},
        {"highest 64-bit", std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max()},
        {"2^63 written whole", json::parse("9223372036854775808"), std::nullopt},
        {"2^53 as a float", 9007199254740992.0, 9007199254740992},
        {"-2^53 as a float", -9007199254740992.0, -9007199254740992},
        {"2^53 + 2 as a float", 9007199254740994.0, std::nullopt},
        {"1e18 as a float", 1e18, std::nullopt},
        {"infinity", std::numeric_limits<double>::infinity(), std::nullopt},
        {"text", "3", std::nullopt},
        {"true", true, std::nullopt},
        {"null", nullptr, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(wholeNumber(c.value), c.whole) << c.name;
}

TEST(StrictJson, AListOfObjectsReadsWholeOrNotAtAll)
{
    struct Entry {
        std::string code;
        std::optional<std::int64_t> count;
    };
    struct List {
        std::vector<Entry> entries;
    };
    const auto decode = [](std::string_view text) {
        return decodeJsonObject<List>(text, [](JsonObjectReader& reader, List& list) {
            reader.requiredList("entries", list.entries, [](JsonObjectReader& entry, Entry& into) {
                entry.required("code", into.code).optional("count", into.count);
            });
        });
    };
    const auto read = decode(R"({"entries":[{"code":"ko","count":2.0},{"code":"en","count":null}],"other":1})");
    ASSERT_TRUE(read);
    ASSERT_EQ(read->entries.size(), 2u);
    EXPECT_EQ(read->entries[0].code, "ko");
    EXPECT_EQ(read->entries[0].count, 2);
    EXPECT_EQ(read->entries[1].count, std::nullopt);

    ASSERT_TRUE(decode(R"({"entries":[]})"));
    // A NUL is not JSON anywhere: the parser's lexer would take one for the end of the text.
    for (const std::string_view text :
         {R"({"entries":[{"code":"ko"},{"count":1}]})"sv, R"({"entries":[{"code":"ko"},3]})"sv,
          R"({"entries":{"code":"ko"}})"sv, R"({"entries":null})"sv, R"([{"entries":[]}])"sv,
          R"({"entries":[{"code":"ko","count":1.5}]})"sv, "{"sv, "{\"entries\":[]}\0{\"x\":"sv,
          "{\"entries\":[]}\0"sv, "{\"entries\":[{\"code\":\"k\0o\"}]}"sv})
        EXPECT_FALSE(decode(text)) << text;
}

TEST(StrictJson, ARecordDoesNotEndAtANul)
{
    EXPECT_EQ(decodeJson<std::int64_t>("3"), 3);
    std::string why;
    EXPECT_FALSE(decodeJson<std::int64_t>("3\0 4"sv, &why));
    EXPECT_EQ(why, "not a JSON text");
}
