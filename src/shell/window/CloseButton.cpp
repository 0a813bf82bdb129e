/*
 * Maps one stored boolean preference to the action of the window's close button: minimise when it
 * reads true, quit when it reads false.
 */
#include "shell/window/CloseButton.h"

#include "platform/UserDefaults.h"
#include "shell/NamesAndKeys.h"

namespace quorvel::shell {

ZorWindowController::CloseAction closeButtonAction(const platform::UserDefaults& defaults)
{
    return defaults.boolForKey(defaultsKey::isCancelButtonMinimizeApplication) ? ZorWindowController::CloseAction::minimize
                                                                                : ZorWindowController::CloseAction::quit;
}

} // namespace quorvel::shell
