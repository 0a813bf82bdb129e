/*
 * Tests the login records. decodeGoogleAccessData and decodeGoogleLoginUserProfileData read the
 * server's token and profile replies, GoogleAccountData::make joins them into the stored entry,
 * and toJSONString, toJSONStringWithoutTokens and decodeGoogleAccountData write and read that
 * entry. Decoding needs every required key with its JSON type, passes over extra keys and takes
 * null as absent. Encoding writes pretty JSON with sorted keys, leaves out an absent
 * lastVisitData, and gives empty text when it cannot encode. authorization joins the token type
 * and the token with one blank.
 */
#include "account/LoginRecords.h"

#include <gtest/gtest.h>

#include <regex>
#include <vector>

using namespace quorvel::account;

namespace {

// Carries an extra array key, which decoding must pass over.
const char* const kTokenReply =
    R"({"access_token":"acc","refresh_token":"ref","token_type":"bearer","expires_in":43199,"jti":"j-1","scope":"userdata.read","extra":[1]})";

// Collects every quoted key followed by a colon, in the order it appears, so the key order of the
// output can be checked.
std::vector<std::string> keysInOrder(const std::string& json)
{
    std::vector<std::string> keys;
    const std::regex key(R"re("([A-Za-z_]+)"\s*:)re");
    for (auto it = std::sregex_iterator(json.begin(), json.end(), key); it != std::sregex_iterator(); ++it)
        keys.push_back((*it)[1]);
    return keys;
}

// lastVisitData is absent, as a profile whose lastVisitData is null yields.
GoogleAccountData entry()
{
    return {"lee@example.com", "acc", "ref", "bearer", 43199, "j-1", "userdata.read", std::nullopt, "c", "m"};
}

} // namespace

TEST(LoginRecords, TokenRepliesDecodeOnlyWithAllSixKeysOfTheirTypes)
{
    const struct {
        const char* reply;
        bool decodes;
    } cases[] = {
        {kTokenReply, true},
        {R"({"access_token":"a","refresh_token":"r","token_type":"t","expires_in":1,"scope":"s"})", false},  // no jti
        {R"({"access_token":"a","refresh_token":"r","token_type":"t","expires_in":"1","jti":"j","scope":"s"})", false},
        {R"({"access_token":"a","refresh_token":"r","token_type":"t","expires_in":1.5,"jti":"j","scope":"s"})", false},
        {R"({"access_token":"a","refresh_token":"r","token_type":null,"expires_in":1,"jti":"j","scope":"s"})", false},
        {R"({"access_token":"a","refresh_token":"r","token_type":"t","expires_in":1,"jti":7,"scope":"s"})", false},
        {R"([{"access_token":"a"}])", false},
        {"", false},
        {"{\"access_token\":\"\xff\"}", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeGoogleAccessData(c.reply).has_value(), c.decodes) << c.reply;
    const auto decoded = decodeGoogleAccessData(kTokenReply);
    ASSERT_TRUE(decoded);
    // Fields keep the reply's text as sent, so the token type stays lowercase "bearer".
    EXPECT_EQ(*decoded, (GoogleAccessData{"acc", "ref", "bearer", 43199, "j-1", "userdata.read"}));
}

TEST(LoginRecords, ProfilesNeedIdNameEmailAndDatesAndTakeNullForAbsent)
{
    const struct {
        const char* reply;
        bool decodes;
    } cases[] = {
        {R"({"id":"1","name":"Lee","email":"e","createdAt":"c","modifiedAt":"m"})", true},
        {R"({"id":"1","name":"Lee","email":"e","modifiedAt":"m"})", false},
        {R"({"id":"1","name":"Lee","email":"e","createdAt":"c","modifiedAt":"m","lastVisitData":null,"gender":null})", true},
        {R"({"id":"1","name":"Lee","email":"e","createdAt":"c","modifiedAt":"m","visitCount":"3"})", false},
        {R"({"id":"1","name":"Lee","email":"e","createdAt":"c","modifiedAt":"m","canShared":1})", false},
        {R"({"id":1,"name":"Lee","email":"e","createdAt":"c","modifiedAt":"m"})", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(decodeGoogleLoginUserProfileData(c.reply).has_value(), c.decodes) << c.reply;
}

TEST(LoginRecords, AnEntryWithoutLastVisitLeavesTheKeyOutAndDecodesBack)
{
    const auto profile = decodeGoogleLoginUserProfileData(
        R"({"id":"1","name":"Lee","email":"lee@example.com","lastVisitData":null,"createdAt":"c","modifiedAt":"m"})");
    const auto access = decodeGoogleAccessData(kTokenReply);
    ASSERT_TRUE(profile && access);
    // Email and dates come from the profile, tokens and scope from the access reply; the profile's
    // id and name do not appear in the entry.
    const GoogleAccountData made = GoogleAccountData::make(*profile, *access);
    EXPECT_EQ(made, entry());

    const std::string json = made.toJSONString();
    EXPECT_EQ(json.find("lastVisitData"), std::string::npos);
    // Members use camelCase names with a blank after the colon.
    EXPECT_NE(json.find("\"expiresIn\": 43199"), std::string::npos) << json;
    // A newline in the text shows the output is pretty printed.
    EXPECT_NE(json.find('\n'), std::string::npos) << "pretty";
    EXPECT_EQ(decodeGoogleAccountData(json), made);
}

TEST(LoginRecords, EntryKeysStandSortedFromAccessTokenToTokenType)
{
    GoogleAccountData visited = entry();
    visited.lastVisitData = "2026-12-01";
    // Keys come out in alphabetical order.
    EXPECT_EQ(keysInOrder(visited.toJSONString()),
              (std::vector<std::string>{"accessToken", "createdAt", "email", "expiresIn", "jti", "lastVisitData",
                                        "modifiedAt", "refreshToken", "scope", "tokenType"}));
    EXPECT_EQ(decodeGoogleAccountData(visited.toJSONString()), visited);
    // What the settings file may hold: the same without the tokens.
    EXPECT_EQ(keysInOrder(visited.toJSONStringWithoutTokens()),
              (std::vector<std::string>{"createdAt", "email", "expiresIn", "lastVisitData", "modifiedAt", "scope",
                                        "tokenType"}));
}

TEST(LoginRecords, AnEntryThatCannotBeEncodedGivesTheEmptyText)
{
    GoogleAccountData broken = entry();
    // A lone 0xff byte is not valid UTF-8, so encoding gives empty text, and empty text does not
    // decode.
    broken.email = "\xff";
    EXPECT_EQ(broken.toJSONString(), "");
    EXPECT_FALSE(decodeGoogleAccountData(broken.toJSONString()));
}

TEST(LoginRecords, AuthorizationIsTheTypeOneBlankAndTheTokenUnchanged)
{
    const struct {
        std::string type;
        std::string token;
        std::string header;
    } cases[] = {
        {"Bearer", "abc", "Bearer abc"},
        {"bearer", " a+b/= ", "bearer  a+b/= "},
        {"", "abc", " abc"},
    };
    for (const auto& c : cases) {
        GoogleAccountData stored = entry();
        stored.tokenType = c.type;
        stored.accessToken = c.token;
        // The result is the type, one blank, then the token untouched: an empty type leaves a
        // leading blank, and blanks in the token stay.
        EXPECT_EQ(stored.authorization(), c.header);
        // GoogleAccessData builds the same header from the same two values.
        EXPECT_EQ((GoogleAccessData{c.token, "r", c.type, 1, "j", "s"}.authorization()), c.header);
    }
}
