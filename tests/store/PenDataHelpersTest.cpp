/*
 * Tests the pen data helpers. timeIntervalBetween reads two millisecond texts strictly and answers
 * the gap in seconds. cropDotContainerRect writes the rectangle around dots, and rectText and
 * rectFromText write and read rectangle text. packDots and unpackDots move dots to and from
 * fixed-size binary records.
 */
#include "store/DBFunctionForPenData.h"
#include "store/records/DotBlob.h"
#include "store/records/RectText.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace quorvel::store {
namespace {

// Only a whole decimal number reads, with sign and exponent allowed, so 2.5e3 is 2500; trailing
// space, hex and inf give 0. The last case passes only because the difference is taken before
// narrowing to float, whose spacing near 1.7e12 is far above 1250 ms.
TEST(TimeIntervalBetween, AnswersSecondsOrZeroWhenATextDoesNotRead)
{
    struct Case {
        const char* start;
        const char* end;
        float expected;
    } cases[] = {
        {"1000", "2500", 1.5f},
        {"2500", "1000", -1.5f},
        {"abc", "2500", 0},
        {"1000", "", 0},
        {"", "", 0},
        {"1000 ", "2500", 0},
        {"0x10", "2500", 0},
        {"inf", "2500", 0},
        {"+1000", "2.5e3", 1.5f},
        {"1700000000000", "1700000001250", 1.25f},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(timeIntervalBetween(c.start, c.end), c.expected) << c.start << " .. " << c.end;
}

TEST(CropDotContainerRect, ReachesHalfADotPastTheDotsAndHoldsTheOriginAtZero)
{
    auto dot = [](float x, float y) { return ExtensionDotInfoData(0, 0, 0, 0, x, y, 0); };
    // The rectangle reaches 0.5 past the outermost dots and is at least one unit wide. A negative
    // origin becomes 0 while the size stays, so a dot at x 0.3 gives x 0 and width 1. Dots at x 10
    // to 40 give 9.5 and width 31.
    struct Case {
        std::vector<ExtensionDotInfoData> dots;
        const char* expected;
    } cases[] = {
        {{}, "{{0, 0}, {1, 1}}"},
        {{dot(10, 20)}, "{{9.5, 19.5}, {1, 1}}"},
        {{dot(0.3f, 20)}, "{{0, 19.5}, {1, 1}}"},
        {{dot(0.5f, 0.5f)}, "{{0, 0}, {1, 1}}"},
        {{dot(10, 20), dot(40, 31.25f), dot(25, 18)}, "{{9.5, 17.5}, {31, 14.25}}"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(cropDotContainerRect(c.dots), c.expected);

    // Float dot values are not exact in double, so 5.1 - 0.5 and 10.3 - 5.1 + 1 are compared
    // within 1e-5.
    const std::vector<ExtensionDotInfoData> uneven = {dot(10.3f, 5.1f), dot(5.1f, 10.3f)};
    const Rect rect = rectFromText(cropDotContainerRect(uneven));
    for (double value : {rect.x, rect.y})
        EXPECT_NEAR(value, 4.6, 1e-5);
    for (double value : {rect.width, rect.height})
        EXPECT_NEAR(value, 6.2, 1e-5);
}

TEST(CropDotContainerRect, LeavesOutDotsThatAreNotNumbersAndStaysFiniteForDotsFarApart)
{
    auto dot = [](float x, float y) { return ExtensionDotInfoData(0, 0, 0, 0, x, y, 0); };
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Dots with a non-finite coordinate are dropped whole, so dot(inf, 9.5) leaves y at 19.5; with
    // no dot left the default {0, 0, 1, 1} answers. Width 6e38 + 1 is kept as double, beyond
    // float's maximum near 3.4e38.
    struct Case {
        const char* name;
        std::vector<ExtensionDotInfoData> dots;
        Rect expected;
    } cases[] = {
        {"infinite and NaN beside real dots", {dot(inf, 9.5f), dot(10, 20), dot(nan, 1), dot(12, 22)}, {9.5, 19.5, 3, 3}},
        {"only dots that are not numbers", {dot(-inf, 2), dot(3, nan)}, {0, 0, 1, 1}},
        {"x values 6e38 apart", {dot(-3e38f, 20), dot(3e38f, 20)}, {0, 19.5, 2.0 * double(3e38f) + 1, 1}},
    };
    for (const auto& c : cases) {
        const std::string text = cropDotContainerRect(c.dots);
        // None of these letters may appear, so no inf, nan or exponent form is written.
        EXPECT_EQ(text.find_first_of("aefinIN"), std::string::npos) << c.name << ": " << text;
        const Rect rect = rectFromText(text);
        for (double value : {rect.x, rect.y, rect.width, rect.height})
            EXPECT_TRUE(std::isfinite(value)) << c.name << ": " << text;
        EXPECT_EQ(rect, c.expected) << c.name << ": " << text;
    }
}

TEST(RectText, WritesPlainDecimalsAndReadsTheFirstFourNumbers)
{
    EXPECT_EQ(rectText({9.5, 0, 31, 12.25}), "{{9.5, 0}, {31, 12.25}}");
    EXPECT_EQ(rectText({-0.0, 1e20, 0.1, 1e-7}), "{{0, 100000000000000000000}, {0.1, 0.0000001}}");

    // The first four numbers anywhere in the text are read, and missing ones count 0. inf and nan
    // do not read, a lone sign or dot is skipped and e5 yields 5. An overflowing 1e999 reads as
    // infinity, while 1e-999 reads 0.
    struct Case {
        const char* text;
        Rect expected;
    } cases[] = {
        {"{{9.5, 0}, {31, 12.25}}", {9.5, 0, 31, 12.25}},
        {"{{-3, +4}, {5e1, .5}}", {-3, 4, 50, 0.5}},
        {"{{1, 2}, {3}}", {1, 2, 3, 0}},
        {"no numbers", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"1 2 3 4 5", {1, 2, 3, 4}},
        {"inf nan - . e5 7", {5, 7, 0, 0}},
        {"{{1e999, 1e-999}, {2, 3}}", {std::numeric_limits<double>::infinity(), 0, 2, 3}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(rectFromText(c.text), c.expected) << c.text;

    for (double value : {0.1, 1.0 / 3, 12345.678, 0.30000001192092896, 1e6 + 0.004})
        EXPECT_NEAR(rectFromText(rectText({value, value, value, value})).x, value, 1e-6) << value;
}

TEST(DotBlob, KeepsEveryDotInOrderAndDropsADamagedTail)
{
    // The third dot's first two fields lie beyond 32 bits and come back saturated.
    std::vector<ExtensionDotInfoData> dots = {
        {3, 90, 91, 0.25f, 10.5f, 20.75f, 1.5f},
        {-7, -1, 255, 1023.0f, -0.0f, 1e30f, -2.0f},
        {std::int64_t{1} << 40, std::int64_t{-1} << 40, 0, 0, 0, 0, 0},  // wider than the pen sends
    };
    const auto blob = packDots(dots);
    ASSERT_EQ(blob.size(), 3 * kPackedDotSize);
    EXPECT_EQ(blob[0], 3);  // little-endian
    EXPECT_EQ(blob[1], 0);

    const auto read = unpackDots(blob, 41);
    ASSERT_EQ(read.size(), 3u);
    // Only the first two dots compare whole, as the third is saturated; unpackDots names each dot
    // number-index.
    for (std::size_t i = 0; i < 2; ++i) {
        auto expected = dots[i];
        expected.id = "41-" + std::to_string(i);
        EXPECT_EQ(read[i], expected);
    }
    EXPECT_EQ(read[2].nTimeDelta, std::numeric_limits<std::int32_t>::max());
    EXPECT_EQ(read[2].xtilt, std::numeric_limits<std::int32_t>::min());

    // A record cut short by 5 bytes is dropped, leaving the two complete ones.
    const std::vector<std::uint8_t> damaged(blob.begin(), blob.end() - 5);
    EXPECT_EQ(unpackDots(damaged, 41).size(), 2u);
    EXPECT_TRUE(unpackDots({}, 41).empty());
}

} // namespace
} // namespace quorvel::store
