/*
 * Keeps one panel at a time in a column without margins or spacing: install asks the maker for a
 * widget for the identifier, or makes a plain one named after it, puts it in place of the old
 * panel and records the identifier as the kind. prepare runs only on widgets the maker returns.
 */
#include "app/RightPanelHost.h"

#include <QVBoxLayout>

namespace quorvel::app {

RightPanelHost::RightPanelHost(Maker maker, QWidget* parent)
    : shell::RightItemHost(parent)
    , maker_(std::move(maker))
{
    setObjectName(QStringLiteral("rightPanelHost"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void RightPanelHost::install(std::string_view identifier, Prepare prepare)
{
    QWidget* made = maker_ ? maker_(identifier) : nullptr;
    if (!made) {
        made = new QWidget;
        made->setObjectName(QString::fromUtf8(identifier.data(), static_cast<qsizetype>(identifier.size())));
    } else if (prepare) {
        prepare(*made);
    }
    // The old panel is detached and hidden at once but deleted later, so code still running inside
    // it can return first.
    if (panel_) {
        layout()->removeWidget(panel_);
        panel_->hide();
        panel_->deleteLater();
    }
    panel_ = made;
    kind_ = std::string(identifier);
    layout()->addWidget(made);
    made->show();
}

std::string RightPanelHost::kind() const
{
    return kind_;
}

} // namespace quorvel::app
