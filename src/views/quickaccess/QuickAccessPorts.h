#pragma once

#include <string>

// What the quick-access panel asks of its pens list and of its boxes. Their owners implement these
// over the panel's outlets; until then the panel runs with stand-ins that do nothing.
namespace quorvel::views {

// Which box has the focus look. Ordered: every case before SettingBox is "not the settings box".
enum class FocusedQuickAccessBox { None, QuorvelBox, TavoBox, SettingBox };

// The connected-pen list of the pens box. Main thread.
class QuickAccessPenList {
public:
    virtual ~QuickAccessPenList() = default;
    // Rebuilds the list from the store; on the next turn refreshes the count, the height and the rows.
    virtual void seperateMyConnctedPenData() = 0;
    // Sizes the list for its number of pens.
    virtual void layoutPenTable() = 0;
    // Rebuilds the list from the store at once, leaving the count and the height as they are.
    virtual void rebuildMyConnectedPenList() = 0;
    // The table reloads its rows (the battery texts).
    virtual void reloadRows() = 0;
    // Selects the pen's row, which opens its information panel; nothing for a pen not listed.
    virtual void selectPenRow(const std::string& mac) = 0;
    // Clears every row's mark and the selection.
    virtual void tableViewSelectionRemover() = 0;
};

// The boxes' click actions and the link box's hover. Main thread.
class QuickAccessBoxActions {
public:
    virtual ~QuickAccessBoxActions() = default;
    virtual void quorvelBoxViewClickAction() = 0;
    virtual void tavoBoxViewClickAction() = 0;
    virtual void settingBoxViewClickAction() = 0;
    virtual void csCenterBoxViewClickAction() = 0;
    virtual void ombrithBoxClickAction() = 0;
    virtual void ombrithHelpImageButtonAction() = 0;
    // The pens box's focus look, the right item left as it is (a pen chosen in the list).
    virtual void setQuorvelClickUI() = 0;
    // The pointer entered (true) or left the link box.
    virtual void ombrithBoxHovered(bool entered) = 0;
};

} // namespace quorvel::views
