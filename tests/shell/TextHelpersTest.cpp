// The JSON reader, the text slice, the one-argument format and the border-line frames.
#include "shell/controls/BorderLines.h"
#include "shell/TextHelpers.h"

#include <gtest/gtest.h>

using namespace quorvel::shell;

TEST(ToJSON, GivesTheValueOfAJsonTextAndNothingForAnythingElse)
{
    const auto dictionary = toJSON("{}");
    ASSERT_TRUE(dictionary);
    EXPECT_TRUE(dictionary->is_object());
    EXPECT_TRUE(dictionary->empty());
    const auto array = toJSON("[1,2]");
    ASSERT_TRUE(array);
    EXPECT_EQ(*array, nlohmann::json::array({1, 2}));
    EXPECT_EQ(toJSON("\"text\""), nlohmann::json("text"));

    // Each bad input must give no value. The streamed substr keeps a failure message to 16
    // characters, which matters for the 100,000-bracket input.
    for (const std::string& bad : {std::string("abc"), std::string(""), std::string("{\"a\":\"\xC3\x28\"}"),
                                   std::string("[\xFF]"), std::string(100'000, '[')})
        EXPECT_FALSE(toJSON(bad)) << bad.substr(0, 16);
}

TEST(ToJSON, DeepNestingIsReadAndReleasedWithoutRecursion)
{
    // 100,000 opening brackets closed by as many closing ones must parse, while the same brackets
    // left unclosed in the loop above must not.
    const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
    EXPECT_TRUE(toJSON(deep));
}

TEST(Substring, CountsCharactersAndCutsTheEndBackToTheText)
{
    // Indexes count characters: from index 4 only "c" remains, so length 2 is cut back to one
    // character. Index 5 equals the length and gives nothing.
    EXPECT_EQ(substring("a1b2c", 4, 2), "c");
    EXPECT_EQ(substring("a1b2c", 0, 2), "a1");
    EXPECT_EQ(substring("a1b2c", 5, 2), "");
    EXPECT_EQ(substring("a1b2c", 9, 2), "");  // outside the text: nothing
    EXPECT_EQ(substring("\xED\x8E\x9C\xEC\x9D\x98", 1, 1), "\xEC\x9D\x98");  // the second Hangul syllable
}

TEST(FormatWithText, TheFirstPlaceholderTakesTheArgument)
{
    EXPECT_EQ(formatWithText("Hello %@!", "Pen"), "Hello Pen!");
    // Only the first %@ takes "one". The second becomes empty text and %% becomes one %, giving
    // "one and  (100%)".
    EXPECT_EQ(formatWithText("%@ and %@ (100%%)", "one"), "one and  (100%)");
    EXPECT_EQ(formatWithText("no placeholder", "x"), "no placeholder");
}

TEST(BorderLines, FramesFollowTheEdgeTableInTopLeftCoordinates)
{
    const QSizeF size(100, 20);
    // minY is the bottom strip: y = 20 − 1 = 19. maxX likewise starts at 100 − 0.5 = 99.5.
    EXPECT_EQ(borderLineRect(RectEdge::minY, size, 1), QRectF(0, 19, 100, 1));
    EXPECT_EQ(borderLineRect(RectEdge::maxY, size, 1), QRectF(0, 0, 100, 1));
    EXPECT_EQ(borderLineRect(RectEdge::minX, size, 0.5), QRectF(0, 0, 0.5, 20));
    EXPECT_EQ(borderLineRect(RectEdge::maxX, size, 0.5), QRectF(99.5, 0, 0.5, 20));
}
