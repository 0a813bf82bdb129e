/*
 * Checks the pure helpers that prepare stroke uploads. makeInkServerSendingData cuts each page's
 * strokes into runs of at most 500 and dates each run by its earliest start. splitSendingData
 * packs those runs into groups of a fixed count and parses each page key into an address.
 * creationDateText renders milliseconds as UTC text, and isRecordingFileName accepts only one
 * exact name shape. Most tests walk a table of cases and stream the case's input into the failure
 * message, so a broken row can be told apart.
 */
#include "sync/core/CreationDate.h"
#include "sync/core/RecordingFileName.h"
#include "sync/core/SendingList.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

namespace quorvel::sync {
namespace {

// A page of `count` strokes numbered from `first`; start times fall, so each run's earliest start is
// its last stroke's.
PageStrokes page(std::string key, std::int64_t first, int count, double firstStart = 1618846245123)
{
    // The key is moved in and the stroke list starts empty; the loop fills it.
    PageStrokes strokes{std::move(key), {}};
    // Stroke i gets number first+i and starts i seconds before the first. With the default start
    // and count 3, the starts are 1618846245123, 1618846244123 and 1618846243123.
    for (int i = 0; i < count; ++i)
        strokes.strokes.push_back({first + i, firstStart - i * 1000.0});
    return strokes;
}

// Reduces the output to run lengths, so a case's whole cut compares against one vector.
std::vector<std::size_t> sizes(const std::vector<SendingElement>& elements)
{
    std::vector<std::size_t> counts;
    for (const auto& element : elements)
        counts.push_back(element.dataNumbers.size());
    return counts;
}

TEST(SendingList, PagesAreCutIntoRunsOfFiveHundredEachDatedByItsOwnEarliestStart)
{
    struct Case {
        int strokes;
        std::vector<std::size_t> runs;
    };
    // 0 strokes give no element, 500 fit one run, 501 spill one stroke into a second run, and 1234
    // give 500, 500 and 234.
    for (const Case& c : std::vector<Case>{{0, {}}, {1, {1}}, {500, {500}}, {501, {500, 1}}, {1234, {500, 500, 234}}}) {
        const auto elements = makeInkServerSendingData({page("3_27_570_1", 10, c.strokes)});
        EXPECT_EQ(sizes(elements), c.runs) << c.strokes;
        // Runs must follow each other with no gap, starting at the page's first number, 10.
        std::int64_t next = 10;
        for (const auto& element : elements) {
            EXPECT_EQ(element.pageKey, "3_27_570_1");
            EXPECT_EQ(element.dataNumbers.front(), next);
            // Stroke n starts (n-10)*1000 ms before the first, so a run's earliest start is its
            // last stroke's. For example, the second run of 1234 ends at stroke 1009, which is
            // 999000 ms earlier.
            const double earliest = 1618846245123 - (element.dataNumbers.back() - 10) * 1000.0;
            EXPECT_EQ(element.createDate, creationDateText(earliest));
            next = element.dataNumbers.back() + 1;
        }
    }
    // A single stroke at the default start pins the exact rendered text, so the format itself is
    // checked, not just its use.
    const auto elements = makeInkServerSendingData({page("1_1_1_1", 0, 1)});
    EXPECT_EQ(elements.at(0).createDate, "2021-04-19T15:30:45.123Z");
}

TEST(SendingList, PagesKeepTheirOrderAndAKeyWithoutPartsIsSkipped)
{
    // The keys "___" and "" have no parts and yield nothing; the other pages keep input order, and
    // the 501-stroke page gives two elements.
    const auto elements = makeInkServerSendingData(
        {page("5_1_1_2", 0, 2), page("___", 2, 1), page("", 3, 1), page("5_1_1_1", 4, 501)});
    ASSERT_EQ(elements.size(), 3u);
    EXPECT_EQ(elements[0].pageKey, "5_1_1_2");
    EXPECT_EQ(elements[1].pageKey, "5_1_1_1");
    // The third element is the 501-stroke page's spill: its numbers start at 4, so stroke 501 is
    // number 504.
    EXPECT_EQ(elements[2].dataNumbers, std::vector<std::int64_t>{504});
}

TEST(SendingList, GroupsHoldAtMostTheCountInOrder)
{
    struct Case {
        int elements;
        std::vector<std::size_t> groups;
    };
    // The count is 5, so 6 elements give groups of 5 and 1, and 12 give 5, 5 and 2; the inner
    // check proves order holds across group boundaries.
    for (const Case& c : std::vector<Case>{{0, {}}, {5, {5}}, {6, {5, 1}}, {12, {5, 5, 2}}}) {
        std::vector<SendingElement> elements;
        for (int i = 0; i < c.elements; ++i)
            elements.push_back({"1_2_3_" + std::to_string(i), {i}, "d"});
        const auto groups = splitSendingData(elements, 5);
        std::vector<std::size_t> counts;
        int next = 0;
        for (const auto& group : groups) {
            counts.push_back(group.size());
            for (const auto& item : group)
                EXPECT_EQ(item.element.dataNumbers.front(), next++);
        }
        EXPECT_EQ(counts, c.groups) << c.elements;
    }
}

TEST(SendingList, KeyPartsAreSignedDecimalsWithinSixtyFourBitsElseZero)
{
    struct Case {
        const char* key;
        const char* tag;
    };
    // Leading zeros drop, a non-number part or one too large for 64 bits becomes 0, and signs are
    // read. Empty parts are skipped, missing parts become 0, parts past the fourth are ignored,
    // and a space spoils its part.
    for (const Case& c : std::vector<Case>{
             {"03_0027_0570_01", "3_27_570_1"},
             {"x_27_570_1", "0_27_570_1"},
             {"3_27_570_9223372036854775808", "3_27_570_0"},
             {"-3_+27_570_1", "-3_27_570_1"},
             {"3__27_570_1", "3_27_570_1"},
             {"3_27", "3_27_0_0"},
             {"3_27_570_1_2021-04-19T15:30:45.123Z", "3_27_570_1"},
             {"3 _27_570_1", "0_27_570_1"},
         }) {
        const auto address = pageAddressOfKey(c.key);
        ASSERT_TRUE(address) << c.key;
        EXPECT_EQ(address->tag(), c.tag) << c.key;
    }
    // A lone separator has no parts at all, so there is no address.
    EXPECT_FALSE(pageAddressOfKey("_"));
    // Splitting also attaches each item's parsed address while keeping the element's own date.
    const auto group = splitSendingData({{"03_0027_0570_01", {1}, "2021-04-19T15:30:45.123Z"}}, 5).at(0);
    EXPECT_EQ(group.at(0).address, (PageAddress{3, 27, 570, 1}));
    EXPECT_EQ(group.at(0).element.createDate, "2021-04-19T15:30:45.123Z") << "the date is the element's, not the key's";
}

TEST(SendingList, CreationDatesAreUtcWhateverTheMachinesTimeZone)
{
    struct Case {
        double milliseconds;
        const char* text;
    };
    // Two zones on opposite sides of UTC; setenv plus tzset changes what local-time calls use, so
    // any local conversion would shift the text.
    for (const char* zone : {"Asia/Seoul", "America/Los_Angeles"}) {
        ::setenv("TZ", zone, 1);
        ::tzset();
        // Fractions truncate, -1 gives the millisecond before the epoch, and a value as far out of
        // range as 1e300 falls back to the epoch.
        for (const Case& c : std::vector<Case>{
                 {1618846245123, "2021-04-19T15:30:45.123Z"},
                 {1618846245123.9, "2021-04-19T15:30:45.123Z"},
                 {0, "1970-01-01T00:00:00.000Z"},
                 {-1, "1969-12-31T23:59:59.999Z"},
                 {951782400000, "2000-02-29T00:00:00.000Z"},
                 {253402300799999, "9999-12-31T23:59:59.999Z"},
                 {1e300, "1970-01-01T00:00:00.000Z"},
             })
            EXPECT_EQ(creationDateText(c.milliseconds), c.text) << zone << " " << c.milliseconds;
    }
    ::unsetenv("TZ");
    ::tzset();
}

TEST(RecordingFileName, OnlyTheProgramsRecordingNamesPass)
{
    // Digits before the underscore are optional, exactly twelve digits must follow it, and the
    // extension is lowercase m4a.
    for (const char* name : {"1618846245000_210419153045.m4a", "_210419153045.m4a", "0_000000000000.m4a"})
        EXPECT_TRUE(isRecordingFileName(name)) << name;
    // Rejected are path parts, eleven or thirteen digits, an uppercase extension, a trailing
    // space, a leading letter, a dash, another extension and the empty name.
    for (const char* name : {"../1_210419153045.m4a", "a/1_210419153045.m4a", ".m4a", "1_21041915304.m4a",
                             "1_2104191530450.m4a", "1_210419153045.M4A", "1_210419153045.m4a ", "x1_210419153045.m4a",
                             "1-210419153045.m4a", "1_210419153045.wav", ""})
        EXPECT_FALSE(isRecordingFileName(name)) << name;
}

} // namespace
} // namespace quorvel::sync
