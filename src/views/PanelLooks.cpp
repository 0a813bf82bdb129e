#include "views/PanelLooks.h"

#include "shell/Theme.h"

#include <QLabel>

namespace quorvel::views {

void setImageNamed(QLabel& view, std::string_view name)
{
    view.setProperty("imageName", QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    const auto icon = shell::Theme::icon(name);
    if (!icon) {
        view.clear();
        return;
    }
    const QSize size = view.size().isEmpty() ? view.sizeHint() : view.size();
    view.setPixmap(icon->pixmap(size.isEmpty() ? QSize(24, 24) : size, view.devicePixelRatioF()));
}

void setBackgroundColor(QWidget& view, std::optional<QColor> color)
{
    view.setAutoFillBackground(color.has_value());
    if (!color)
        return;
    QPalette palette = view.palette();
    palette.setColor(QPalette::Window, *color);
    view.setPalette(palette);
}

void setTextColor(QWidget& view, const QColor& color)
{
    QPalette palette = view.palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::Text, color);
    view.setPalette(palette);
}

} // namespace quorvel::views
