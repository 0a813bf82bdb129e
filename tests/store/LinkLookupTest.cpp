#include "store/StoreFixture.h"

namespace quorvel::store::test {
namespace {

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
        const std::string note = "3_27_601_" + std::to_string(++page);
        for (const auto& stroke : c.strokes) {
            auto stored = entry(note, 1, stroke.link);
            stored.dotContainerRectStr = stroke.rect;
            ASSERT_TRUE(addStrokeToDB(stored));
        }
        EXPECT_EQ(getPlayInfoFromExtensionDB("Guest", note, c.x, c.y), c.expected) << c.name;
    }
}

TEST_F(LinkLookup, LooksOnlyAtTheAccountsStrokesOfThePage)
{
    auto stored = entry("1_1_1_1", 1, "A");
    stored.dotContainerRectStr = "{{0, 0}, {10, 10}}";
    ASSERT_TRUE(addStrokeToDB(stored));
    EXPECT_EQ(getPlayInfoFromExtensionDB("Guest", "1_1_1_1", 1, 5), "A");
    EXPECT_EQ(getPlayInfoFromExtensionDB("guest", "1_1_1_1", 1, 5), std::nullopt);
    EXPECT_EQ(getPlayInfoFromExtensionDB("Guest", "1_1_1_2", 1, 5), std::nullopt);
    EXPECT_EQ(getPlayInfoFromExtensionDB("a@example.com", "1_1_1_1", 1, 5), std::nullopt);
}

} // namespace
} // namespace quorvel::store::test
