#pragma once

#include "shell/RightItemHost.h"
#include "shell/StoryboardFactory.h"

#include <QPointer>
#include <QVBoxLayout>

namespace quorvel::test {

// The main view's right item as the panels see it: panels from the view factory, the old one going
// on the next turn. An identifier without a maker installs nothing.
class FakeRightItem final : public shell::RightItemHost {
public:
    explicit FakeRightItem(QWidget* parent) : shell::RightItemHost(parent) { new QVBoxLayout(this); }

    void install(std::string_view identifier, Prepare prepare = {}) override
    {
        QWidget* made = shell::StoryboardFactory::instantiate(identifier);
        if (!made)
            return;
        if (prepare)
            prepare(*made);
        if (panel_) {
            panel_->hide();
            panel_->deleteLater();
        }
        panel_ = made;
        kind_ = std::string(identifier);
        layout()->addWidget(made);
        made->show();
    }
    std::string kind() const override { return kind_; }
    QWidget* panel() const override { return panel_; }

private:
    QPointer<QWidget> panel_;
    std::string kind_;
};

} // namespace quorvel::test
