/*
 * Tests getPlayInfoFromExtensionDB, which answers the link of a stored stroke near a tapped point
 * on one page of one account. Each stroke is stored with a rectangle text, which the lookup reads
 * back, and a link, where an empty link means none. The table pins down containment, distance,
 * parsing and the choice among strokes. The second test feeds coordinates that are infinite, NaN
 * or far apart through cropDotContainerRect. The third shows that only the exact account and page
 * are searched.
 */
#include "store/StoreFixture.h"

#include "store/DBFunctionForPenData.h"
#include "store/records/RectText.h"

#include <cmath>
#include <limits>

namespace quorvel::store::test {
namespace {

// One stored stroke: the rectangle text written to dotContainerRectStr and its link, empty for
// none.
struct Stroke {
    const char* rect;
    const char* link;
};

struct LookupCase {
    const char* name;
    std::vector<Stroke> strokes;
    double x;
    double y;
    std::optional<std::string> expected;
};

class LinkLookup : public StoreTest {};

TEST_F(LinkLookup, AnswersTheLinkOnlyWithinOneOfALinkedStrokesEdge)
{
    // A rectangle holds its left and top edges but not its right and bottom. The case names count
    // distance from a line half a unit inside each edge: for {{0, 0}, {10, 10}} a tap at x = 1 is
    // 0.5 from x = 0.5 and answers, x = 1.0001 does not, and x = 9 is 0.5 from x = 9.5. In the
    // closest-candidate case B's line is at 1.3, 0.3 from the tap against A's 0.5, so B wins.
    const LookupCase cases[] = {
        {"one-dot stroke, tap on its dot", {{"{{9.5, 19.5}, {1, 1}}", "A"}}, 10, 20, "A"},
        {"the same stroke without a link", {{"{{9.5, 19.5}, {1, 1}}", ""}}, 10, 20, std::nullopt},
        {"on the left edge is inside", {{"{{0, 0}, {10, 10}}", "A"}}, 0, 5, "A"},
        {"on the top edge is inside", {{"{{0, 0}, {10, 10}}", "A"}}, 5, 0, "A"},
        {"on the right edge is outside", {{"{{0, 0}, {10, 10}}", "A"}}, 10, 5, std::nullopt},
        {"on the bottom edge is outside", {{"{{0, 0}, {10, 10}}", "A"}}, 5, 10, std::nullopt},
        {"distance exactly 0.5 answers", {{"{{0, 0}, {10, 10}}", "A"}}, 1.0, 5, "A"},
        {"distance 0.5001 does not", {{"{{0, 0}, {10, 10}}", "A"}}, 1.0001, 5, std::nullopt},
        {"near the right edge", {{"{{0, 0}, {10, 10}}", "A"}}, 9.0, 5, "A"},
        {"near the bottom edge", {{"{{0, 0}, {10, 10}}", "A"}}, 5, 9.2, "A"},
        {"the middle of a large stroke", {{"{{0, 0}, {10, 10}}", "A"}}, 5, 5, std::nullopt},
        {"negative size covers the same area", {{"{{10, 10}, {-10, -10}}", "A"}}, 1.0, 5, "A"},
        {"zero width contains nothing", {{"{{0, 0}, {0, 10}}", "A"}}, 0, 5, std::nullopt},
        {"a text without numbers", {{"garbage", "A"}}, 0, 0, std::nullopt},
        {"a missing height counts as 0", {{"{{0, 0}, {10}}", "A"}}, 1, 0, std::nullopt},
        {"the first four numbers count", {{"rect {{0,0},{10,10}} 99 98", "A"}}, 1, 5, "A"},
        {"exponents read", {{"{{0e0, 0}, {1e1, 1E1}}", "A"}}, 1, 5, "A"},
        {"the closest candidate wins", {{"{{0, 0}, {10, 10}}", "A"}, {"{{0.8, 0}, {10, 10}}", "B"}}, 1, 5, "B"},
        {"a plain stroke over a linked one does not hide it",
         {{"{{0, 0}, {10, 10}}", "A"}, {"{{0.9, 0}, {10, 10}}", ""}}, 1, 5, "A"},
        {"the closest candidate too far", {{"{{0, 0}, {10, 10}}", "A"}, {"{{-1, -1}, {12, 12}}", "B"}}, 5, 5,
         std::nullopt},
    };
    int page = 0;
    for (const auto& c : cases) {
        // Each case gets its own page, so strokes of earlier cases never compete.
        const std::string note = "3_27_601_" + std::to_string(++page);
        for (const auto& stroke : c.strokes) {
            auto stored = entry(note, 1, stroke.link);
            // Set after entry() so the lookup sees the table's rectangle text.
            stored.dotContainerRectStr = stroke.rect;
            ASSERT_TRUE(addStrokeToDB(stored));
        }
        EXPECT_EQ(getPlayInfoFromExtensionDB("Guest", note, c.x, c.y), c.expected) << c.name;
    }
}

TEST_F(LinkLookup, AStrokeWithStrangeCoordinatesKeepsItsRealDotsAndPlaysItsRecording)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* name;
        std::vector<std::pair<float, float>> dots;
        double x;
        double y;
        std::size_t kept;
    } cases[] = {
        {"an infinite and a NaN coordinate", {{inf, 9.5f}, {10, 20}, {nan, 1}, {12, 22}}, 9.8, 21, 2},
        {"x values 6e38 apart", {{-3e38f, 20}, {3e38f, 22}}, 1e38, 19.8, 2},
    };
    int page = 0;
    for (const auto& c : cases) {
        const std::string note = "3_27_602_" + std::to_string(++page);
        StrokeEntry stroke = entry(note, 0, "A");
        for (const auto& [x, y] : c.dots)
            stroke.dots.emplace_back(0, 0, 0, 0.5f, x, y, 0.0f);
        // The rectangle is cropped from the same dots, as for a stroke from the pen. In the first
        // case only (10, 20) and (12, 22) count, giving {{9.5, 19.5}, {3, 3}}, which holds the tap
        // at (9.8, 21).
        stroke.dotContainerRectStr = cropDotContainerRect(stroke.dots);
        ASSERT_TRUE(addStrokeToDB(stroke)) << c.name;

        const ExtensionStrokeData stored = allStrokes().back();
        EXPECT_EQ(stored.dotInfo.size(), c.kept) << c.name;
        const Rect rect = rectFromText(stored.dotContainerRectStr);
        for (double value : {rect.x, rect.y, rect.width, rect.height})
            EXPECT_TRUE(std::isfinite(value)) << c.name << ": " << stored.dotContainerRectStr;
        EXPECT_EQ(getPlayInfoFromExtensionDB("Guest", note, c.x, c.y), "A") << c.name;
    }
}

TEST_F(LinkLookup, LooksOnlyAtTheAccountsStrokesOfThePage)
{
    auto stored = entry("1_1_1_1", 1, "A");
    stored.dotContainerRectStr = "{{0, 0}, {10, 10}}";
    ASSERT_TRUE(addStrokeToDB(stored));
    EXPECT_EQ(getPlayInfoFromExtensionDB("Guest", "1_1_1_1", 1, 5), "A");
    // Account names match exactly, so lowercase guest finds nothing.
    EXPECT_EQ(getPlayInfoFromExtensionDB("guest", "1_1_1_1", 1, 5), std::nullopt);
    EXPECT_EQ(getPlayInfoFromExtensionDB("Guest", "1_1_1_2", 1, 5), std::nullopt);
    EXPECT_EQ(getPlayInfoFromExtensionDB("a@example.com", "1_1_1_1", 1, 5), std::nullopt);
}

} // namespace
} // namespace quorvel::store::test
