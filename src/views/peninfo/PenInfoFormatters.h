#pragma once

#include "pen/wire/AnswerRecords.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// What the pen information panel and the connected-pen list show of a pen, as plain texts and image
// names. Pure functions: the views only put them on screen.
namespace quorvel::views {

// The storage use v (percent), clamped to 0..100 so that it always names an image that exists.
struct StorageDisplay {
    std::string percentageText;  // "v / 100 %", beside the graph
    std::string innerText;       // "v %", inside the graph
    std::string imageName;       // "ic-graph-0" to "ic-graph-10"
};
StorageDisplay storageDisplay(int memoryUsed);

// The battery of the information panel: level 0 without settings; while charging only the image
// changes and the panel shows "pen_battery_charging".
struct BatteryDisplay {
    bool charging = false;
    std::string levelText;  // "80 %"; empty while charging
    std::string imageName;  // "ic-battery-b-1" to "-3", "ic-battery-b-charging"
};
BatteryDisplay batteryDisplay(const std::optional<pen::PenSettingStruct>& setting);

// A row of the connected-pen list: "( 80% )", or the charging text in the same brackets; none
// before the pen's settings arrived.
std::optional<std::string> penListBatteryText(const std::optional<pen::PenSettingStruct>& setting,
                                              std::string_view chargingText);

// What the secure password field holds: four digits that only make it show four dots when a password
// is stored (an empty one counts), else nothing. The password itself is never shown.
std::string passwordPlaceholder(const std::optional<std::string>& storedPassword);

// "v " and the version as the pen reported it.
std::string firmwareVersionText(std::string_view firmwareVersion);

// The connected-pen list grows by one row height per pen up to three rows, then scrolls.
inline constexpr int penListRowHeight = 35;
inline constexpr int penListVisibleRows = 3;
inline constexpr int penListWidth = 300;
int penListHeight(std::size_t pens);

} // namespace quorvel::views
