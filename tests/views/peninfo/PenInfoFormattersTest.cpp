// What the information panel and the connected-pen list show of a pen, as tables.
#include "views/peninfo/PenInfoFormatters.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::views;

namespace {

// Only the battery level and the charging flag are set; every other field keeps its default.
pen::PenSettingStruct setting(int battery, bool charging = false)
{
    pen::PenSettingStruct value;
    value.battLevel = static_cast<std::uint8_t>(battery);
    value.charging = charging ? pen::OnOff::On : pen::OnOff::Off;
    return value;
}

} // namespace

// The expected graphs step by tens, with two exceptions. Any use from 1 to 19 shows graph 1, so
// some use never looks empty. Values are clamped: 100 and above give graph 10, and negatives give
// graph 0.
TEST(PenInfoFormatters, StorageNamesAGraphThatExistsForEveryValue)
{
    const struct {
        int used;
        const char* image;
    } cases[] = {{0, "ic-graph-0"},   {1, "ic-graph-1"},   {19, "ic-graph-1"}, {20, "ic-graph-2"},
                 {99, "ic-graph-9"},  {100, "ic-graph-10"}, {150, "ic-graph-10"}, {255, "ic-graph-10"},
                 {-3, "ic-graph-0"}};
    // The value is streamed into any failure message, so the failing row can be identified.
    for (const auto& c : cases)
        EXPECT_EQ(storageDisplay(c.used).imageName, c.image) << c.used;

    const StorageDisplay full = storageDisplay(100);
    EXPECT_EQ(full.percentageText, "100 / 100 %");
    EXPECT_EQ(full.innerText, "100 %");
    // Above 100 the texts read as full too, never more than the graph shows.
    EXPECT_EQ(storageDisplay(150).percentageText, "100 / 100 %");
    EXPECT_EQ(storageDisplay(35).innerText, "35 %");
}

// The image changes between 30 and 31 and again between 80 and 81. The level text is the plain
// number followed by " %".
TEST(PenInfoFormatters, BatteryImageByLevelAndTheChargingImageAtAnyLevel)
{
    const struct {
        int level;
        const char* image;
    } cases[] = {{0, "ic-battery-b-1"}, {30, "ic-battery-b-1"}, {31, "ic-battery-b-2"},
                 {80, "ic-battery-b-2"}, {81, "ic-battery-b-3"}, {100, "ic-battery-b-3"}};
    for (const auto& c : cases) {
        const BatteryDisplay shown = batteryDisplay(setting(c.level));
        EXPECT_EQ(shown.imageName, c.image) << c.level;
        EXPECT_EQ(shown.levelText, std::to_string(c.level) + " %");
        EXPECT_FALSE(shown.charging);
    }
    // Charging replaces the level image at a low and a full level alike, and the level text
    // becomes empty.
    for (const int level : {5, 100}) {
        const BatteryDisplay charging = batteryDisplay(setting(level, true));
        EXPECT_TRUE(charging.charging);
        EXPECT_EQ(charging.imageName, "ic-battery-b-charging");
        EXPECT_EQ(charging.levelText, "");
    }
    // No settings yet: level 0.
    EXPECT_EQ(batteryDisplay(std::nullopt).levelText, "0 %");
    EXPECT_EQ(batteryDisplay(std::nullopt).imageName, "ic-battery-b-1");
}

// The row shows "( N% )", or the charging label it is given inside the same parentheses, and
// nothing at all when the pen has no settings.
TEST(PenInfoFormatters, ListBatteryTextIsTheRowsOwnOrNothing)
{
    EXPECT_EQ(penListBatteryText(setting(5), "Charging"), "( 5% )");
    EXPECT_EQ(penListBatteryText(setting(80), "Charging"), "( 80% )");
    EXPECT_EQ(penListBatteryText(setting(40, true), "충전 중"), "( 충전 중 )");
    EXPECT_EQ(penListBatteryText(std::nullopt, "Charging"), std::nullopt);
}

// Any stored password, even an empty one, is masked as "0000", so its length is never revealed.
// Only a missing password gives an empty field.
TEST(PenInfoFormatters, AnEmptyStoredPasswordStillShowsFourDots)
{
    EXPECT_EQ(passwordPlaceholder(std::string()), "0000");
    EXPECT_EQ(passwordPlaceholder(std::string("1234")), "0000");
    EXPECT_EQ(passwordPlaceholder(std::nullopt), "");
    EXPECT_EQ(firmwareVersionText("1.02"), "v 1.02");
}

// Rows are 35 high. The list stops growing at three rows (105), so four or five pens get the same
// height.
TEST(PenInfoFormatters, TheListGrowsThreeRowsHighThenScrolls)
{
    const int heights[] = {0, 35, 70, 105, 105, 105};
    for (std::size_t pens = 0; pens < std::size(heights); ++pens)
        EXPECT_EQ(penListHeight(pens), heights[pens]) << pens;
}
