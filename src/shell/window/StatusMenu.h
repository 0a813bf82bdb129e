#pragma once

#include <QIcon>
#include <QRect>

#include <functional>
#include <string>
#include <vector>

namespace quorvel::shell {

// What a status-menu item does; the application delegate carries it out.
enum class StatusMenuAction {
    separator,
    none,               // an item that only informs: shown disabled
    openQuorvelWindow,  // raise the main window
    openSettingWindow,  // raise it and open the settings pane
    openNotebookPages,  // the notebook canvas in its own window
    appTerminate,       // end every sheet, then quit
    terminate,          // quit
};

struct StatusMenuItem {
    std::string key;  // the title's text key; empty for a separator
    StatusMenuAction action = StatusMenuAction::separator;

    friend bool operator==(const StatusMenuItem&, const StatusMenuItem&) = default;
};

using StatusMenu = std::vector<StatusMenuItem>;

// The menu while the login view shows: only the login menu's Quit ends open sheets first.
StatusMenu loginStatusMenu();
// The menu while the main view shows.
StatusMenu mainStatusMenu();
// The menu while a new version downloads: what happens, and Quit.
StatusMenu downloadingStatusMenu();

// The status item in the desktop's tray. Tests use a fake; without a tray the program has its window alone.
class StatusItem {
public:
    virtual ~StatusItem() = default;

    virtual bool isAvailable() const = 0;
    virtual void show(const QIcon& icon) = 0;
    // Replaces the whole menu; its items report through onAction.
    virtual void setMenu(const StatusMenu& menu) = 0;
    // Where the icon is on the screen; empty when the tray does not tell.
    virtual QRect geometry() const { return {}; }

    std::function<void(StatusMenuAction)> onAction;
};

} // namespace quorvel::shell
