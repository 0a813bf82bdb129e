#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

namespace quorvel::shell {

// The main view's right item: a new panel for every change, the old one deleted later (so a panel
// may replace itself from its own action). A panel's kind is its view-factory identifier; an
// identifier whose view does not exist yet gets an empty stand-in of that kind.
class RightItemHost final : public QWidget {
    Q_OBJECT
public:
    // Makes a new parentless view by its identifier, or nothing (the program's view factory).
    using Maker = std::function<QWidget*(std::string_view identifier)>;
    // Tells a new panel what it shows before it appears.
    using Prepare = std::function<void(QWidget& panel)>;

    explicit RightItemHost(Maker maker, QWidget* parent = nullptr);

    void install(std::string_view identifier, Prepare prepare = {});
    // The identifier of the panel shown; empty before the first.
    std::string kind() const { return kind_; }
    QWidget* panel() const { return panel_; }

private:
    const Maker maker_;
    QPointer<QWidget> panel_;
    std::string kind_;
};

// The right item of the main view in the window that `view` is shown in; null when the view is in
// no window or its window shows no main view.
RightItemHost* rightItemOf(const QWidget& view);

} // namespace quorvel::shell
