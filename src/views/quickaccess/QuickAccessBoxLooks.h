#pragma once

#include "views/quickaccess/QuickAccessPorts.h"

namespace quorvel::views {

struct QuickAccessOutlets;

// The column of boxes without a focus: every box and strip on the panel's colour, the titles
// dimmed, the icons off.
void resetQuickAccessBoxes(const QuickAccessOutlets& outlets);
// The strips lose their lines.
void removeBoxBorderLines(const QuickAccessOutlets& outlets);
// The focus look of one box (pens, Tavo or settings): the others reset, the box and the strips
// around it lit, a line above and below. None leaves the column reset.
void showFocusLook(const QuickAccessOutlets& outlets, FocusedQuickAccessBox box);
// While the pointer is over the link box: a hand cursor and a thin line over its title.
void showLinkBoxHover(const QuickAccessOutlets& outlets, bool entered);

} // namespace quorvel::views
