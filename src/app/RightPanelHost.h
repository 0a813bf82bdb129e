#pragma once

#include "shell/window/RightItemHost.h"

namespace quorvel::app {

// The main view's right panel is the shell's right item, which the views reach from inside the window.
using RightPanelHost = shell::RightItemHost;

} // namespace quorvel::app
