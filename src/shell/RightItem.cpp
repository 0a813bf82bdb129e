/*
 * Checks the view's window itself first, then every descendant widget in findChildren order, and
 * returns the first that is a host.
 */
#include "shell/RightItem.h"

#include <QWidget>

namespace quorvel::shell {

RightItemHost* rightItemHost(const QWidget& view)
{
    QWidget* window = view.window();
    if (auto* host = dynamic_cast<RightItemHost*>(window))
        return host;
    for (QWidget* child : window->findChildren<QWidget*>()) {
        if (auto* host = dynamic_cast<RightItemHost*>(child))
            return host;
    }
    return nullptr;
}

} // namespace quorvel::shell
