/*
 * Returns null for a view that is its own window; otherwise the first RightItemHost found among
 * the window's descendants.
 */
#include "shell/RightItemHost.h"

namespace quorvel::shell {

RightItemHost* rightItemOf(const QWidget& view)
{
    QWidget* window = view.window();
    if (!window || window == &view)
        return nullptr;
    return window->findChild<RightItemHost*>();
}

} // namespace quorvel::shell
