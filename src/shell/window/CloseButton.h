#pragma once

#include "shell/window/ZorWindowController.h"

namespace quorvel::platform {
class UserDefaults;
}

namespace quorvel::shell {

// What the window's close button does while the desktop has a tray, whatever the window shows:
// minimise when "isCancelButtonMinimizeApplication" is true (its registered default), quit otherwise.
ZorWindowController::CloseAction closeButtonAction(const platform::UserDefaults& defaults);

} // namespace quorvel::shell
