/*
 * Builds the three fixed status-menu layouts as lists of text key and action; separators are items
 * with an empty key.
 */
#include "shell/window/StatusMenu.h"

namespace quorvel::shell {

StatusMenu loginStatusMenu()
{
    // Only this menu's Quit uses appTerminate; the other two quit with terminate.
    return {{"StatusBar_Open", StatusMenuAction::openQuorvelWindow},
            {{}, StatusMenuAction::separator},
            {"StatusBar_Quit", StatusMenuAction::appTerminate}};
}

StatusMenu mainStatusMenu()
{
    return {{"StatusBar_Open", StatusMenuAction::openQuorvelWindow},
            {{}, StatusMenuAction::separator},
            {"StatusBar_Setting", StatusMenuAction::openSettingWindow},
            {"StatusBar_NotebookPages", StatusMenuAction::openNotebookPages},
            {{}, StatusMenuAction::separator},
            {"StatusBar_Quit", StatusMenuAction::terminate}};
}

StatusMenu downloadingStatusMenu()
{
    // The none action marks the download message as an informational entry, not a command.
    return {{"Dialog_DownloadingNewVersion", StatusMenuAction::none},
            {{}, StatusMenuAction::separator},
            {"StatusBar_Quit", StatusMenuAction::terminate}};
}

} // namespace quorvel::shell
