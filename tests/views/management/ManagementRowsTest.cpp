// The management table as values: its rows, spacers, batteries and connect buttons.
#include "views/management/ManagementRows.h"

#include <gtest/gtest.h>

#include <map>

using namespace quorvel;
using namespace quorvel::views;

namespace {

// Builds a list entry from only the fields the row builder reads here: MAC, connected flag and pen
// name.
store::MyPenListData record(std::string mac, bool connected, std::string name = "pen")
{
    store::MyPenListData record;
    record.mac = std::move(mac);
    record.isConnected = connected;
    record.subName = std::move(name);
    return record;
}

// Maps rows to the height their type gives, so cases compare layouts as plain numbers.
std::vector<int> heights(const std::vector<ManagementRow>& rows)
{
    std::vector<int> result;
    for (const auto& row : rows)
        result.push_back(rowHeight(row.type));
    return result;
}

// Battery level narrowed to uint8_t, with charging mapped to the pen's On or Off.
pen::PenSettingStruct setting(int level, bool charging = false)
{
    pen::PenSettingStruct record;
    record.battLevel = static_cast<std::uint8_t>(level);
    record.charging = charging ? pen::OnOff::On : pen::OnOff::Off;
    return record;
}

// The map is copied into the lookup. A MAC not in it returns nullopt, as for a pen the hub does
// not know.
PenSettingLookup settings(std::map<std::string, pen::PenSettingStruct> known)
{
    return [known](std::string_view mac) -> std::optional<pen::PenSettingStruct> {
        const auto found = known.find(std::string(mac));
        return found == known.end() ? std::nullopt : std::optional(found->second);
    };
}

} // namespace

TEST(ManagementRows, ConnectedPensComeFirstWithTheirSpacersInDatabaseOrder)
{
    struct Case {
        const char* name;
        std::vector<store::MyPenListData> pens;
        std::vector<int> heights;
        std::vector<std::string> macs;
    };
    // Spacers carry an empty MAC. In the mixed case "d" comes first in the input but after every
    // connected pen and its spacers in the rows. Only disconnected pens give rows of 44 with no
    // spacers.
    const std::vector<Case> cases{
        {"none", {}, {}, {}},
        {"one connected", {record("a", true)}, {86, 20}, {"a", ""}},
        {"three connected, one not, mixed order",
         {record("d", false), record("a", true), record("b", true), record("c", true)},
         {86, 10, 86, 10, 86, 20, 44},
         {"a", "", "b", "", "c", "", "d"}},
        {"only disconnected", {record("a", false), record("b", false)}, {44, 44}, {"a", "b"}},
    };
    for (const auto& c : cases) {
        // No battery lookup and no pen being connected, so only order and layout are tested.
        const auto rows = managementRows(c.pens, nullptr, std::nullopt);
        EXPECT_EQ(heights(rows), c.heights) << c.name;
        std::vector<std::string> macs;
        for (const auto& row : rows)
            macs.push_back(row.mac);
        EXPECT_EQ(macs, c.macs) << c.name;
    }
}

TEST(ManagementRows, TheBatteryShowsTheLevelItsImageOrTheChargingState)
{
    struct Case {
        std::optional<pen::PenSettingStruct> setting;
        std::string text;
        std::optional<std::string_view> key;
        std::string_view image;
    };
    // Levels up to 30 use the first image, 31 to 80 the second, and 81 and above the third.
    // Charging shows no number and uses the charging key at any level. An unknown pen reads 0%
    // with the first image.
    const std::vector<Case> cases{
        {setting(30), "30%", std::nullopt, "ic-battery-s-1"},
        {setting(31), "31%", std::nullopt, "ic-battery-s-2"},
        {setting(80), "80%", std::nullopt, "ic-battery-s-2"},
        {setting(81), "81%", std::nullopt, "ic-battery-s-3"},
        {setting(100), "100%", std::nullopt, "ic-battery-s-3"},
        {setting(10, true), "", "pen_battery_charging", "ic-battery-s-charging"},
        {setting(95, true), "", "pen_battery_charging", "ic-battery-s-charging"},
        // A pen the hub does not know, or that has not answered yet.
        {std::nullopt, "0%", std::nullopt, "ic-battery-s-1"},
    };
    for (const auto& c : cases) {
        std::map<std::string, pen::PenSettingStruct> known;
        if (c.setting)
            known["a1b2c3d4e5f6"] = *c.setting;
        const auto rows = managementRows({record("a1b2c3d4e5f6", true, "Blue")}, settings(known), std::nullopt);
        ASSERT_EQ(rows.size(), 2u);
        EXPECT_EQ(rows[0].batteryText, c.text);
        EXPECT_EQ(rows[0].batteryTextKey, c.key);
        EXPECT_EQ(rows[0].batteryImage, c.image) << c.text;
        EXPECT_EQ(rows[0].penName, "Blue");
        // The display MAC is the stored one in uppercase, split by colons every two characters.
        EXPECT_EQ(rows[0].displayMac, "A1:B2:C3:D4:E5:F6");
    }
}

TEST(ManagementRows, OnlyThePenBeingConnectedShowsItsDisabledConnectingButton)
{
    const std::vector<store::MyPenListData> pens{record("cc", false), record("dd", false)};
    // The same call is made twice to show the rows depend only on their inputs, not on an earlier
    // build.
    for (int reload = 0; reload < 2; ++reload) {
        // Only "cc" is being connected, so only row 0 gets the connecting title and tint and is
        // disabled.
        const auto rows = managementRows(pens, nullptr, std::string("cc"));
        EXPECT_EQ(rows[0].connectTitleKey, "Quorvel_Button_connecting") << "reload " << reload;
        EXPECT_EQ(rows[0].connectTint, "#F3");
        EXPECT_FALSE(rows[0].connectEnabled);
        EXPECT_EQ(rows[1].connectTitleKey, "Quorvel_Button_connect");
        EXPECT_EQ(rows[1].connectTint, "#F4");
        EXPECT_TRUE(rows[1].connectEnabled);
    }
    const auto idle = managementRows(pens, nullptr, std::nullopt);
    EXPECT_EQ(idle[0].connectTitleKey, "Quorvel_Button_connect");
    EXPECT_TRUE(idle[0].connectEnabled);
}
