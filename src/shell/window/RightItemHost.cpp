/*
 * Hosts one swappable panel in a margin-free vertical layout, and finds that host from any widget
 * in the same window.
 */
#include "shell/window/RightItemHost.h"

#include <QVBoxLayout>

namespace quorvel::shell {

RightItemHost::RightItemHost(Maker maker, QWidget* parent)
    : QWidget(parent)
    , maker_(std::move(maker))
{
    setObjectName(QStringLiteral("rightPanelHost"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
}

void RightItemHost::install(std::string_view identifier, Prepare prepare)
{
    QWidget* made = maker_ ? maker_(identifier) : nullptr;
    if (!made) {
        made = new QWidget;
        made->setObjectName(QString::fromUtf8(identifier.data(), static_cast<qsizetype>(identifier.size())));
    } else if (prepare) {
        prepare(*made);
    }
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

RightItemHost* rightItemOf(const QWidget& view)
{
    QWidget* window = view.window();
    // A view that is its own window counts as in no window; findChild searches the window
    // recursively and returns the first host found.
    if (!window || window == &view)
        return nullptr;
    return window->findChild<RightItemHost*>();
}

} // namespace quorvel::shell
