/*
 * Checks decodeNoteServerData, which parses the server's JSON reply into a time and a list of note
 * attributes, and noteServerNoteDataList, which turns those attributes into records. Bodies are
 * built with noteServerJson and noteAttributeJson and then edited with regular expressions to
 * break one field at a time. Decoding is all or nothing: a single bad field fails the whole reply
 * and fills in the error text.
 */
#include "store/notebooks/NoteServerData.h"

#include "store/NoteServerJson.h"
#include "store/records/NoteServerNoteData.h"

#include <gtest/gtest.h>

#include <regex>

using namespace quorvel::store;
using namespace quorvel::store::test;

TEST(NoteServerData, DecodesEveryFieldAndNumbersRecordsByPosition)
{
    const auto data = decodeNoteServerData(
        noteServerJson({noteAttributeJson(3, 27, 611, "first", R"(,"unknown":[1,{"x":null}])"),
                        noteAttributeJson(9, 1, 9007199254740993, "second")}));
    ASSERT_TRUE(data);
    EXPECT_DOUBLE_EQ(data->time, 1700000000.25);

    const auto notes = noteServerNoteDataList(*data);
    ASSERT_EQ(notes.size(), 2u);
    const NoteServerNoteData expected{0,     1700000000, "https://di/first", "2.1", 1.5, 3,
                                      611,   27,         "https://notes/first.png", 3,  "https://notes/first.zip",
                                      10.5,  "https://notes/first.img", 2, "pdf", false, "first", true};
    EXPECT_EQ(notes[0], expected);
    // The second record gets noteNumber 1 and the first 0, so records are numbered from 0 in reply
    // order.
    EXPECT_EQ(notes[1].noteNumber, 1);
    EXPECT_EQ(notes[1].note_id, 9007199254740993) << "integers are not read through a double";
}

TEST(NoteServerData, AnyMissingNullOrMistypedKeyFailsTheWholeReply)
{
    const std::string good = noteAttributeJson(3, 27, 611, "good");
    const auto withValue = [&](const std::string& key, const std::string& value) {
        // Matches the key and its value, which is either a quoted string or the text up to the
        // next comma or brace; for resource it is a whole object up to its first closing brace.
        const std::regex field("\"" + key + (key == "resource" ? "\":\\{[^}]*\\}" : "\":(\"[^\"]*\"|[^,}]*)"));
        // An empty value swaps the pair for an unrelated key, which removes the field;
        // format_first_only edits only the first match, so the zipfile inside resource is the one
        // changed.
        return std::regex_replace(good, field, value.empty() ? std::string("\"dropped\":0") : "\"" + key + "\":" + value,
                                  std::regex_constants::format_first_only);
    };
    struct Case {
        const char* name;
        std::string body;
    };
    const std::vector<Case> cases{
        {"missing can_msk", noteServerJson({good, withValue("can_msk", "")})},
        {"missing zipfile in resource", noteServerJson({withValue("zipfile", "")})},
        {"null title", noteServerJson({withValue("title", "null")})},
        {"number as text", noteServerJson({withValue("section_id", "\"3\"")})},
        {"fraction for an integer", noteServerJson({withValue("note_id", "611.5")})},
        {"integer beyond 64 bits", noteServerJson({withValue("owner_id", "9223372036854775808")})},
        {"1 for a Boolean", noteServerJson({withValue("isProduction", "1")})},
        {"text for a float", noteServerJson({withValue("updated", "\"1.5\"")})},
        {"resource not an object", noteServerJson({withValue("resource", "[]")})},
        {"attributes not an array", R"({"time":1,"attributes":{}})"},
        {"missing time", R"({"attributes":[]})"},
        {"array at the top", "[]"},
        {"not JSON", "<html>Internal error</html>"},
        {"empty body", ""},
        {"not UTF-8", noteServerJson({noteAttributeJson(3, 27, 611, "caf\xE9")})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        // Each failure must both return nothing and explain itself in the error string.
        EXPECT_FALSE(decodeNoteServerData(c.body, &error)) << c.body;
        EXPECT_FALSE(error.empty());
    }
}

TEST(NoteServerData, WholeFloatsAndSignedLimitsAreExactIntegers)
{
    const std::string limits = noteAttributeJson(3, 27, 611, "limits");
    const std::string body = noteServerJson({std::regex_replace(
        std::regex_replace(limits, std::regex("\"note_id\":611"), "\"note_id\":-9223372036854775808"),
        std::regex("\"section_id\":3"), "\"section_id\":3.0")});
    const auto data = decodeNoteServerData(body);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->attributes[0].note_id, std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(data->attributes[0].section_id, 3);
    // A reply with an empty attribute list is still valid.
    EXPECT_TRUE(decodeNoteServerData(noteServerJson({})));
}
