/*
 * Builds the management table as plain row values from the account's pen records, so the layout
 * can be checked without widgets. managementRows walks the records twice: first the connected
 * pens, each turned into a battery row by connectedRow and followed by a spacer, then the
 * disconnected pens as connect-button rows from disconnectedRow. Both row kinds start from penRow,
 * which copies the name and MAC and formats the shown MAC. rowHeight gives each row type its
 * height, and batteryImageName maps a battery level to one of three images.
 */
#include "views/management/ManagementRows.h"

#include "shell/Settings.h"

#include <algorithm>

namespace quorvel::views {
namespace {

ManagementRow penRow(TableRowType type, const store::MyPenListData& pen)
{
    ManagementRow row;
    row.type = type;
    row.mac = pen.mac;
    row.penName = pen.subName;
    row.displayMac = shell::macDisplayText(pen.mac);
    return row;
}

ManagementRow connectedRow(const store::MyPenListData& pen, const PenSettingLookup& settingOf)
{
    ManagementRow row = penRow(TableRowType::Connected, pen);
    // An empty lookup, or a pen without a settings answer, gives no setting; the row then shows
    // "0%" with the lowest battery image.
    const auto setting = settingOf ? settingOf(pen.mac) : std::nullopt;
    // Charging wins over the level: the row carries the text key instead, and batteryText stays
    // empty.
    if (setting && setting->charging == pen::OnOff::On) {
        row.batteryTextKey = "pen_battery_charging";
        row.batteryImage = "ic-battery-s-charging";
        return row;
    }
    const int level = setting ? setting->battLevel : 0;
    row.batteryText = std::to_string(level) + "%";
    row.batteryImage = batteryImageName(level);
    return row;
}

ManagementRow disconnectedRow(const store::MyPenListData& pen, const std::optional<std::string>& connectingTryMac)
{
    ManagementRow row = penRow(TableRowType::Disconnected, pen);
    // Until the attempt ends: a reload while connecting still shows it.
    const bool connecting = connectingTryMac == pen.mac;
    row.connectTitleKey = connecting ? "Quorvel_Button_connecting" : "Quorvel_Button_connect";
    row.connectTint = connecting ? "#F3" : "#F4";
    row.connectEnabled = !connecting;
    return row;
}

ManagementRow spacer(TableRowType type)
{
    ManagementRow row;
    row.type = type;
    return row;
}

} // namespace

int rowHeight(TableRowType type)
{
    switch (type) {
    case TableRowType::Connected: return 86;
    case TableRowType::Disconnected: return 44;
    case TableRowType::Empty10: return 10;
    case TableRowType::Empty20: return 20;
    }
    // Reached only for a value outside the four enumerators, such as one made by a cast.
    return 0;
}

std::vector<ManagementRow> managementRows(const std::vector<store::MyPenListData>& pens,
                                          const PenSettingLookup& settingOf,
                                          const std::optional<std::string>& connectingTryMac)
{
    std::vector<ManagementRow> rows;
    const auto connectedCount = std::ranges::count_if(pens, &store::MyPenListData::isConnected);
    std::ptrdiff_t connectedSeen = 0;
    for (const auto& pen : pens) {
        if (!pen.isConnected)
            continue;
        rows.push_back(connectedRow(pen, settingOf));
        // The count lets only the last connected pen get the 20-point spacer: with two connected
        // pens connectedSeen becomes 1 then 2, giving Empty10 then Empty20. No connected pens
        // means no spacers at all.
        rows.push_back(spacer(++connectedSeen == connectedCount ? TableRowType::Empty20 : TableRowType::Empty10));
    }
    for (const auto& pen : pens) {
        if (!pen.isConnected)
            rows.push_back(disconnectedRow(pen, connectingTryMac));
    }
    return rows;
}

std::string_view batteryImageName(int level)
{
    // Bounds are inclusive: 30 gives "-1", 31 and 80 give "-2", 81 gives "-3"; negative levels
    // also fall to "-1".
    if (level <= 30)
        return "ic-battery-s-1";
    if (level <= 80)
        return "ic-battery-s-2";
    return "ic-battery-s-3";
}

} // namespace quorvel::views
