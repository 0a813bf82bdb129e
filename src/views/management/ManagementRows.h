#pragma once

#include "pen/wire/AnswerRecords.h"
#include "store/records/MyPenListData.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The management panel's table as values: which rows it has and what each shows.
namespace quorvel::views {

enum class TableRowType { Connected = 0, Disconnected = 1, Empty10 = 2, Empty20 = 3 };

int rowHeight(TableRowType type);

// One row of the table. Spacer rows carry no pen.
struct ManagementRow {
    TableRowType type = TableRowType::Empty10;
    std::string mac;  // plain form; empty for a spacer
    std::string penName;
    std::string displayMac;

    // Connected rows: the level as "57%", or the key of the charging text.
    std::string batteryText;
    std::optional<std::string_view> batteryTextKey;
    std::string_view batteryImage;

    // Disconnected rows: the connect button.
    std::string_view connectTitleKey;
    std::string_view connectTint;  // a theme colour
    bool connectEnabled = true;

    bool operator==(const ManagementRow&) const = default;
};

// The pen's last settings answer, none for a pen the hub does not know or that has not answered.
using PenSettingLookup = std::function<std::optional<pen::PenSettingStruct>(std::string_view mac)>;

// The rows for the account's pens in database order: the connected pens, each followed by a
// 10-point spacer and the last by a 20-point one, then the disconnected pens. The pen the main
// view is connecting (`connectingTryMac`) shows a disabled "connecting" button.
std::vector<ManagementRow> managementRows(const std::vector<store::MyPenListData>& pens,
                                          const PenSettingLookup& settingOf,
                                          const std::optional<std::string>& connectingTryMac);

// "ic-battery-s-1" up to 30 %, "-2" up to 80 %, "-3" above.
std::string_view batteryImageName(int level);

} // namespace quorvel::views
