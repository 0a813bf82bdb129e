/*
 * Tests the note server's notebook records, the user handle records and decoding a user handle
 * from JSON. note() builds a notebook whose thumbnail and zip URLs derive from its title, so
 * lookups can be checked by title. Lookups by section, owner and note id fall back to defaults
 * when nothing matches. Adding overwrites records with the same noteNumber, while replacing keeps
 * only the given list. A user handle is saved once per account and read back only for a signed-in
 * account other than Guest.
 */
#include "store/StoreFixture.h"

#include "store/records/GoogleAccountUserHandleJson.h"

namespace quorvel::store::test {
namespace {

NoteServerNoteData note(std::int64_t number, std::int64_t section, std::int64_t owner, std::int64_t noteId,
                        std::string title)
{
    NoteServerNoteData data;
    data.noteNumber = number;
    data.section_id = section;
    data.owner_id = owner;
    data.note_id = noteId;
    data.title = std::move(title);
    data.thumbnail = "https://notes.example/" + data.title + ".png";
    data.zipfile = "https://notes.example/" + data.title + ".zip";
    return data;
}

using NoteRecords = StoreTest;

TEST_F(NoteRecords, LookupsAnswerTheFirstMatchingRecordOrTheirDefaults)
{
    EXPECT_FALSE(isNoteServerNoteDataExist());
    // Defaults with no records: title UNKNOWN, an empty thumbnail and no zip URL.
    EXPECT_EQ(getNoteTitle(3, 27, 601), "UNKNOWN");
    EXPECT_EQ(getNoteThumbnail(3, 27, 601), "");
    EXPECT_EQ(getNoteZipFileURL(3, 27, 601), std::nullopt);

    ASSERT_TRUE(addNoteServerNoteDataToDB({note(1, 3, 27, 601, "second"), note(0, 3, 27, 601, "first"),
                                           note(2, 3, 27, 602, "other")}));
    EXPECT_TRUE(isNoteServerNoteDataExist());
    // The record with noteNumber 0 answers for note 601 although it was added after number 1.
    EXPECT_EQ(getNoteTitle(3, 27, 601), "first");
    EXPECT_EQ(getNoteThumbnail(3, 27, 601), "https://notes.example/first.png");
    EXPECT_EQ(getNoteZipFileURL(3, 27, 602), "https://notes.example/other.zip");
    // Owner 28 matches no record, since section, owner and note id must all match.
    EXPECT_EQ(getNoteTitle(3, 28, 601), "UNKNOWN");
}

TEST_F(NoteRecords, AddingOverwritesByNumberAndReplacingDropsTheRest)
{
    // noteNumber 7 equals that of note b below, so adding this record overwrites b while a, number
    // 0, stays.
    NoteServerNoteData full{7, 1700000000, "https://di", "2.1", 1.5, 3, 601, 27, "thumb", 10.5, "zip", 20.25,
                            "zipimage", 30.0, "pdf", false, "Notebook", true};
    ASSERT_TRUE(addNoteServerNoteDataToDB({note(0, 1, 1, 1, "a"), note(7, 1, 1, 2, "b")}));
    ASSERT_TRUE(addNoteServerNoteDataToDB({full}));
    // Sorted by noteNumber, so a comes first.
    auto stored = objects<NoteServerNoteData>(database()).sorted("noteNumber").list();
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].title, "a");
    // Every field survives being stored and read back.
    EXPECT_EQ(stored[1], full);
    EXPECT_TRUE(NoteServerNoteData{}.isProduction);

    ASSERT_TRUE(replaceNoteServerNoteData({note(5, 2, 2, 2, "only")}));
    stored = objects<NoteServerNoteData>(database()).list();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].title, "only");

    // Replacing with an empty list leaves no record.
    ASSERT_TRUE(replaceNoteServerNoteData({}));
    EXPECT_FALSE(isNoteServerNoteDataExist());
}

using UserHandles = StoreTest;

TEST_F(UserHandles, SavingTwiceKeepsOneRecordWithTheSecondValues)
{
    // The apostrophe must reach the store as plain text, and a prefix of the address must not
    // match it.
    const std::string account = "o'brien@example.com";
    EXPECT_FALSE(isUserHandleDataExist(account));
    ASSERT_TRUE(saveUserHandleData(account, 1, "scope", "p1", "2030", true, "c1", "m1"));
    // The second save overwrites the first, including its optional fields, which become empty
    // rather than keeping scope and expireData.
    ASSERT_TRUE(saveUserHandleData(account, 2, std::nullopt, "p2", std::nullopt, false, "c2", "m2"));
    EXPECT_TRUE(isUserHandleDataExist(account));
    EXPECT_FALSE(isUserHandleDataExist("o'brien@example.co"));
    EXPECT_EQ(objects<UserHandleData>(database()).count(), 1u);

    EXPECT_EQ(getUserHandleDataFromDB(), std::nullopt);  // signed out: the guest has none
    signIn(account);
    EXPECT_EQ(getUserHandleDataFromDB(), (GoogleAccountUserHandleData{2, std::nullopt, "p2", std::nullopt, false, "c2", "m2"}));
}

TEST_F(UserHandles, AGuestOrAnAccountWithoutAHandleGetsNone)
{
    ASSERT_TRUE(saveUserHandleData("Guest", 1, {}, "p", {}, true, "c", "m"));
    signIn("Guest");
    EXPECT_EQ(getUserHandleDataFromDB(), std::nullopt);
    signIn("a@example.com");
    EXPECT_EQ(getUserHandleDataFromDB(), std::nullopt);
}

// Decoding requires handleId as an integer, dataPointer as a string, isActive as a boolean, and
// createdAt and modifiedAt present. scope and expireData may be absent or null but otherwise must
// be strings. Unknown keys such as extra are ignored, and anything but a complete object fails.
TEST(GoogleAccountUserHandleJson, DecodesRequiredKeysWithTheirTypesAndOptionalOnesWhenPresent)
{
    const char* full = R"({"handleId": 12, "scope": "ink", "dataPointer": "p", "expireData": "2030-01-01",
                           "isActive": true, "createdAt": "c", "modifiedAt": "m", "extra": [1]})";
    EXPECT_EQ(decodeGoogleAccountUserHandleData(full),
              (GoogleAccountUserHandleData{12, "ink", "p", "2030-01-01", true, "c", "m"}));

    struct Case {
        const char* json;
        bool decodes;
    } cases[] = {
        {R"({"handleId": 1, "dataPointer": "p", "isActive": false, "createdAt": "c", "modifiedAt": "m"})", true},
        {R"({"handleId": 1, "scope": null, "expireData": null, "dataPointer": "p", "isActive": false,
             "createdAt": "c", "modifiedAt": "m"})", true},
        {R"({"dataPointer": "p", "isActive": false, "createdAt": "c", "modifiedAt": "m"})", false},
        {R"({"handleId": 1, "dataPointer": "p", "createdAt": "c", "modifiedAt": "m"})", false},
        {R"({"handleId": 1, "dataPointer": "p", "isActive": false, "createdAt": "c"})", false},
        {R"({"handleId": "1", "dataPointer": "p", "isActive": false, "createdAt": "c", "modifiedAt": "m"})", false},
        {R"({"handleId": 1.5, "dataPointer": "p", "isActive": false, "createdAt": "c", "modifiedAt": "m"})", false},
        {R"({"handleId": 1, "dataPointer": 5, "isActive": false, "createdAt": "c", "modifiedAt": "m"})", false},
        {R"({"handleId": 1, "dataPointer": "p", "isActive": 1, "createdAt": "c", "modifiedAt": "m"})", false},
        {R"({"handleId": 1, "dataPointer": null, "isActive": false, "createdAt": "c", "modifiedAt": "m"})", false},
        {R"({"handleId": 1, "scope": 3, "dataPointer": "p", "isActive": false, "createdAt": "c", "modifiedAt": "m"})",
         false},
        {R"([1, 2])", false},
        {R"({"handleId": 1, )", false},
    };
    for (const auto& c : cases) {
        std::string error;
        const auto decoded = decodeGoogleAccountUserHandleData(c.json, &error);
        // The error text is filled exactly when decoding fails.
        EXPECT_EQ(decoded.has_value(), c.decodes) << c.json;
        EXPECT_EQ(error.empty(), c.decodes) << c.json;
    }
    const auto minimal = decodeGoogleAccountUserHandleData(cases[0].json);
    ASSERT_TRUE(minimal);
    EXPECT_FALSE(minimal->scope);
    EXPECT_FALSE(minimal->expireData);

    // Encoding leaves absent optionals out and decodes back to the same handle.
    const nlohmann::json encoded = *minimal;
    EXPECT_FALSE(encoded.contains("scope"));
    EXPECT_EQ(encoded.get<GoogleAccountUserHandleData>(), *minimal);
}

} // namespace
} // namespace quorvel::store::test
