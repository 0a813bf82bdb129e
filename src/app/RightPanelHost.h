#pragma once

#include "shell/RightItem.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>
#include <string_view>

namespace quorvel::app {

// The main view's right panel: a new panel from the view factory for every change, the old one
// deleted. A panel's kind is its factory identifier; an identifier whose view does not exist yet
// gets an empty stand-in of that kind.
class RightPanelHost final : public QWidget, public shell::RightItemHost {
    Q_OBJECT
public:
    // Makes a new parentless view by its identifier, or nothing (the program's view factory).
    using Maker = std::function<QWidget*(std::string_view identifier)>;

    explicit RightPanelHost(Maker maker, QWidget* parent = nullptr);

    void install(std::string_view identifier) override;
    // The identifier of the panel shown; empty before the first.
    std::string kind() const override;
    QWidget* panel() const { return panel_; }

private:
    const Maker maker_;
    QPointer<QWidget> panel_;
    std::string kind_;
};

} // namespace quorvel::app
