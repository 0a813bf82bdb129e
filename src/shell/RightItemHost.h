#pragma once

#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

namespace quorvel::shell {

// The main view's right item as the panels inside its window reach it: a new panel from the view
// factory for every change, the old one deleted (later, so a panel may replace itself from its own
// action). A panel's kind is its factory identifier.
class RightItemHost : public QWidget {
    Q_OBJECT
public:
    // Tells a new panel what it shows before it appears.
    using Prepare = std::function<void(QWidget& panel)>;

    using QWidget::QWidget;

    virtual void install(std::string_view identifier, Prepare prepare = {}) = 0;
    // The identifier of the panel shown; empty before the first.
    virtual std::string kind() const = 0;
    virtual QWidget* panel() const = 0;
};

// The right item of the main view in the window that `view` is shown in; null when the view is in
// no window or its window shows no main view.
RightItemHost* rightItemOf(const QWidget& view);

} // namespace quorvel::shell
