/*
 * Checks both link commands' JSON in both directions. jsonString writes compact text with the
 * members in a fixed order, and decode reads members by name whatever their order, escapes or
 * extra members. decode fails on a missing or non-string member. linkDictionary turns an object of
 * strings into a map that decode also accepts.
 */
#include "bridge/LinkCommands.h"

#include "fakes/TraceCapture.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace quorvel::bridge {
namespace {

using OmbrithJson::AudioCMD;
using OmbrithJson::PlayCMD;

const AudioCMD kAudio{"audio", "1618846245000", "audio", "1618846245000_210419153045.m4a", "1500"};
const PlayCMD kVideo{"play", "1618846245000", "youtube", "dQw4w9WgXcQ", "https://www.youtube.com/watch?v=dQw4w9WgXcQ", "12"};
// The url holds quotes and ampersands, so encoding must escape them and decoding must give back
// exactly the same text.
const PlayCMD kAddress{"url", "1618846245000", "url", "", "https://example.com/a?b=c&d=\"e\"", ""};

TEST(LinkCommands, EveryKindWritesCompactTextThatReadsBack)
{
    EXPECT_EQ(kAudio.jsonString(), R"({"cmd":"audio","uid":"1618846245000","type":"audio",)"
                                   R"("fileName":"1618846245000_210419153045.m4a","playTimeMs":"1500"})");
    // decode returns an optional that is compared with the original, so the equality covers every
    // member.
    EXPECT_EQ(AudioCMD::decode(kAudio.jsonString()), kAudio);
    EXPECT_EQ(PlayCMD::decode(kVideo.jsonString()), kVideo);
    // Empty members are still written.
    EXPECT_NE(kAddress.jsonString().find(R"("id":"")"), std::string::npos);
    EXPECT_EQ(PlayCMD::decode(kAddress.jsonString()), kAddress);
}

TEST(LinkCommands, MembersReadByNameWithAnyEscapeAndExtraMembers)
{
    const auto audio = AudioCMD::decode(
        R"({ "playTimeMs" : "1500", "fileName":"a\u00e9\/b.m4a", "type":"audio", "uid":"1", "cmd":"audio", "x": 7 })");
    ASSERT_TRUE(audio);
    EXPECT_EQ(audio->fileName, "a\xc3\xa9/b.m4a");
    EXPECT_EQ(audio->playTimeMs, "1500");
}

TEST(LinkCommands, MissingOrNonTextMembersDoNotDecode)
{
    // Each text fails for one reason: a number instead of a string, a missing member, a null, an
    // array, or empty text.
    for (const char* text : {
             R"({"cmd":"audio","uid":"1","type":"audio","fileName":"a.m4a","playTimeMs":1500})",
             R"({"cmd":"audio","uid":"1","type":"audio","fileName":"a.m4a"})",
             R"({"cmd":"audio","uid":"1","type":"audio","fileName":null,"playTimeMs":"0"})",
             R"(["audio"])",
             "",
         })
        EXPECT_FALSE(AudioCMD::decode(text)) << text;
    // An audio command has none of PlayCMD's extra members, such as id, so it does not decode as a
    // PlayCMD.
    EXPECT_FALSE(PlayCMD::decode(kAudio.jsonString()));
}

TEST(LinkCommands, InvalidTextEncodesToNothingWithATrace)
{
    fakes::TraceCapture traces;
    AudioCMD broken = kAudio;
    // A 0xff byte is never valid UTF-8, so encoding gives empty text and a trace rather than
    // invalid JSON.
    broken.fileName = "\xff.m4a";
    EXPECT_EQ(broken.jsonString(), "");
    EXPECT_TRUE(traces.contains("JsonEncoding Error:"));
}

TEST(LinkCommands, LinkDictionaryTakesOnlyObjectsOfTexts)
{
    const auto link = linkDictionary(kVideo.jsonString());
    ASSERT_TRUE(link);
    EXPECT_EQ(link->at("type"), "youtube");
    EXPECT_EQ(PlayCMD::decode(*link), kVideo);
    EXPECT_FALSE(AudioCMD::decode(*link));
    // An empty object is an empty dictionary, not a failure, while any non-string value, null
    // included, rejects the whole text.
    EXPECT_EQ(linkDictionary("{}"), LinkDictionary{});
    for (const char* text : {"x", "", "[1]", R"({"type":1})", R"({"type":"audio","n":null})"})
        EXPECT_FALSE(linkDictionary(text)) << text;
}

} // namespace
} // namespace quorvel::bridge
