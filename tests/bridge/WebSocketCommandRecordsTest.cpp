/*
 * Tests of decoding bridge commands and writing their responses. Each strictness case takes a
 * valid command from fixture::validCommand and replaces or drops one member at a JSON pointer,
 * then decodes it. It expects either a model, or a failure text that names the member by a dotted
 * and bracketed path. The response test checks compact output with members in a fixed order.
 */
#include "bridge/WebSocketCommandRecords.h"

#include "BridgeTestSupport.h"

#include <gtest/gtest.h>

using namespace quorvel::bridge;
using nlohmann::json;

namespace {

struct Change {
    const char* name;
    const char* pointer;      // member to change or drop
    // A json null here sets the member to null, which is a different case from dropping it.
    std::optional<json> value; // none: drop the member
    const char* failurePath;  // nullptr: the command still decodes
};

WebSocketCMDDecoding decodeChanged(const Change& change)
{
    // The first argument becomes transparentBgWithStrokes, as the full-command test shows.
    json message = fixture::validCommand("AAAA");
    const json::json_pointer pointer(change.pointer);
    if (change.value)
        message[pointer] = *change.value;
    else
        message[pointer.parent_pointer()].erase(pointer.back());
    return decodeWebSocketCMDModel(message);
}

} // namespace

TEST(WebSocketCMDModel, DecodesEveryMemberOfAFullCommand)
{
    json message = fixture::validCommand("QUJD", "text");
    const WebSocketCMDDecoding decoding = decodeWebSocketCMDModel(message);
    ASSERT_TRUE(decoding.model) << decoding.failure;
    const WebSocketCMDModel& command = *decoding.model;
    EXPECT_EQ(command.cmd, "generateClipboard");
    EXPECT_EQ(command.transcribedText, "text");
    EXPECT_EQ(command.transparentBgWithStrokes, "QUJD");
    EXPECT_EQ(command.backgroundRect, (std::vector<double>{0, 0, 595.5, 842}));
    EXPECT_EQ(command.ksfPageData.bookCode, 603);
    ASSERT_TRUE(command.ksfPageData.strokes);
    ASSERT_EQ(command.ksfPageData.strokes->size(), 1u);
    const KSFStrkeDataModel& stroke = command.ksfPageData.strokes->front();
    // This colour is above the 32-bit signed range, so it is compared as a 64-bit value.
    EXPECT_EQ(stroke.color, 4278190080LL);
    EXPECT_FLOAT_EQ(stroke.thickness, 0.2f);
    EXPECT_EQ(stroke.deleteFlag, 0);
    EXPECT_EQ(stroke.writeId, "w");
    EXPECT_EQ(stroke.startTime, 1618846245000LL);
    EXPECT_EQ(stroke.dots, "AAAA");
}

// Whole numbers accept 3.0 but not 3.5 or "3", and are limited to the signed 64-bit range: 2^63
// fails as an unsigned integer and as a float. Thickness must fit a float (3.4e38 does, 1e39 does
// not). strokes, deleteFlag and writeId may be absent or null, unknown members are ignored, and
// backgroundRect may have any length.
TEST(WebSocketCMDModel, DecodesStrictlyMemberByMember)
{
    const Change cases[] = {
        // What still decodes.
        {"empty backgroundRect", "/backgroundRect", json::array(), nullptr},
        {"long backgroundRect", "/backgroundRect", json::array({1, 2, 3, 4, 5, 6, 7, 8, 1e300}), nullptr},
        {"page without strokes", "/ksfPageData/strokes", std::nullopt, nullptr},
        {"null strokes", "/ksfPageData/strokes", nullptr, nullptr},
        {"empty strokes", "/ksfPageData/strokes", json::array(), nullptr},
        {"stroke without deleteFlag", "/ksfPageData/strokes/0/deleteFlag", std::nullopt, nullptr},
        {"stroke without writeId", "/ksfPageData/strokes/0/writeId", std::nullopt, nullptr},
        {"null deleteFlag", "/ksfPageData/strokes/0/deleteFlag", nullptr, nullptr},
        {"null writeId", "/ksfPageData/strokes/0/writeId", nullptr, nullptr},
        {"3.0 is whole", "/ksfPageData/section", 3.0, nullptr},
        {"lowest 64-bit integer", "/ksfPageData/owner", std::numeric_limits<std::int64_t>::min(), nullptr},
        {"highest 64-bit integer", "/ksfPageData/owner", std::numeric_limits<std::int64_t>::max(), nullptr},
        {"integral thickness", "/ksfPageData/strokes/0/thickness", 2, nullptr},
        {"largest float thickness", "/ksfPageData/strokes/0/thickness", 3.4e38, nullptr},
        {"unknown member", "/extra", json{{"anything", 1}}, nullptr},
        {"empty text", "/transcribedText", "", nullptr},
        // What fails, named by the member's path.
        {"no backgroundRect", "/backgroundRect", std::nullopt, "\"backgroundRect\" is missing"},
        {"no ksfPageData", "/ksfPageData", std::nullopt, "\"ksfPageData\" is missing"},
        {"no transcribedText", "/transcribedText", std::nullopt, "\"transcribedText\" is missing"},
        {"unused image missing", "/backgroundImage", std::nullopt, "\"backgroundImage\" is missing"},
        {"stroke without dots", "/ksfPageData/strokes/0/dots", std::nullopt, "\"ksfPageData.strokes[0].dots\" is missing"},
        {"section 3.5", "/ksfPageData/section", 3.5, "\"ksfPageData.section\" is not a whole number"},
        {"section as text", "/ksfPageData/section", "3", "\"ksfPageData.section\" is not a whole number"},
        {"2^63", "/ksfPageData/owner", 9223372036854775808ULL, "\"ksfPageData.owner\" is not a whole number"},
        {"2^63 as float", "/ksfPageData/owner", 9223372036854775808.0, "\"ksfPageData.owner\" is not a whole number"},
        {"thickness 1e39", "/ksfPageData/strokes/0/thickness", 1e39, "\"ksfPageData.strokes[0].thickness\" is not a number that fits"},
        {"thickness as text", "/ksfPageData/strokes/0/thickness", "0.2", "\"ksfPageData.strokes[0].thickness\" is not a number"},
        {"null required text", "/transparentBgWithStrokes", nullptr, "\"transparentBgWithStrokes\" is null"},
        {"null page", "/ksfPageData", nullptr, "\"ksfPageData\" is null"},
        {"page as array", "/ksfPageData", json::array(), "\"ksfPageData\" is not an object"},
        {"text as number", "/transcribedText", 1, "\"transcribedText\" is not a string"},
        {"rect with text", "/backgroundRect", json::array({1, "2"}), "\"backgroundRect[1]\" is not a number"},
        {"rect as object", "/backgroundRect", json::object(), "\"backgroundRect\" is not an array"},
        {"strokes as object", "/ksfPageData/strokes", json::object(), "\"ksfPageData.strokes\" is not an array"},
        {"stroke as number", "/ksfPageData/strokes/0", 1, "\"ksfPageData.strokes[0]\" is not an object"},
        {"deleteFlag as text", "/ksfPageData/strokes/0/deleteFlag", "0", "\"ksfPageData.strokes[0].deleteFlag\" is not a whole"},
        {"writeId as number", "/ksfPageData/strokes/0/writeId", 1, "\"ksfPageData.strokes[0].writeId\" is not a string"},
        {"second stroke bad", "/ksfPageData/strokes/1", json{{"version", 1}}, "\"ksfPageData.strokes[1].strokeUUID\" is missing"},
    };
    for (const Change& change : cases) {
        const WebSocketCMDDecoding decoding = decodeChanged(change);
        // Cases that should decode only need a model; the failure text is printed to explain a
        // miss.
        if (!change.failurePath) {
            EXPECT_TRUE(decoding.model) << change.name << ": " << decoding.failure;
            continue;
        }
        EXPECT_FALSE(decoding.model) << change.name;
        // A substring match, so the deleteFlag case can give just the start of its message.
        EXPECT_NE(decoding.failure.find(change.failurePath), std::string::npos)
            << change.name << ": " << decoding.failure;
    }
}

TEST(WebSocketResponseCMDModel, IsWrittenCompactInItsOrder)
{
    // Members are written as cmd, result, message with no spaces, and quotes inside the message
    // are escaped.
    EXPECT_EQ(jsonString({"generateClipboard", true, "Success"}),
              R"({"cmd":"generateClipboard","result":true,"message":"Success"})");
    EXPECT_EQ(jsonString({"generateClipboard", false, "Error: Member \"x\" is missing."}),
              R"({"cmd":"generateClipboard","result":false,"message":"Error: Member \"x\" is missing."})");
}
