#pragma once

#include <string>
#include <string_view>

class QWidget;

namespace quorvel::shell {

// The right item of the main view, as the panels reach it from their window: each change puts a
// new view controller from the view factory in place of the old one, which is deleted.
class RightItemHost {
public:
    virtual ~RightItemHost() = default;
    virtual void install(std::string_view identifier) = 0;
    // The factory identifier of the view shown; empty before the first.
    virtual std::string kind() const = 0;
};

// The right item of the window that shows `view`; null when that window holds none (no main view).
RightItemHost* rightItemHost(const QWidget& view);

} // namespace quorvel::shell
