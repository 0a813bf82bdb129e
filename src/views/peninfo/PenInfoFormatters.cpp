/*
 * Turns a pen's settings and counts into the texts and image names the information panel and the
 * connected-pen list show. Each function works alone and keeps no state.
 */
#include "views/peninfo/PenInfoFormatters.h"

#include "views/PanelLooks.h"

#include <algorithm>

namespace quorvel::views {

StorageDisplay storageDisplay(int memoryUsed)
{
    // A pen may report more than 100; there is no graph beyond the full one.
    const int v = std::clamp(memoryUsed, 0, 100);
    const std::string value = std::to_string(v);
    // Example: 57 gives "57 / 100 %", "57 %" and the gauge image for 57.
    return {value + " / 100 %", value + " %", storageGaugeImage(v)};
}

BatteryDisplay batteryDisplay(const std::optional<pen::PenSettingStruct>& setting)
{
    // Charging wins over any level and leaves the level text empty.
    if (setting && setting->charging == pen::OnOff::On)
        return {true, {}, "ic-battery-b-charging"};
    const int level = setting ? setting->battLevel : 0;
    // Example: 30 gives b-1, 31 gives b-2, 81 gives b-3; no settings count as level 0.
    const char* image = level <= 30 ? "ic-battery-b-1" : level <= 80 ? "ic-battery-b-2" : "ic-battery-b-3";
    return {false, std::to_string(level) + " %", image};
}

std::optional<std::string> penListBatteryText(const std::optional<pen::PenSettingStruct>& setting,
                                              std::string_view chargingText)
{
    if (!setting)
        return std::nullopt;
    if (setting->charging == pen::OnOff::On)
        return "( " + std::string(chargingText) + " )";
    return "( " + std::to_string(setting->battLevel) + "% )";
}

std::string passwordPlaceholder(const std::optional<std::string>& storedPassword)
{
    return storedPassword ? "0000" : "";
}

std::string firmwareVersionText(std::string_view firmwareVersion)
{
    return "v " + std::string(firmwareVersion);
}

int penListHeight(std::size_t pens)
{
    // Example: 5 pens give 3 × 35 = 105.
    return penListRowHeight * static_cast<int>(std::min<std::size_t>(pens, penListVisibleRows));
}

} // namespace quorvel::views
