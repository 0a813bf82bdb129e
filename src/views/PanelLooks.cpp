#include "views/PanelLooks.h"

#include "shell/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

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

SheetLayout makeSheetLayout(QWidget& sheet, int spacing)
{
    setBackgroundColor(sheet, shell::Theme::color("#Bg2"));
    SheetLayout layout;
    layout.column = new QVBoxLayout(&sheet);
    layout.column->setContentsMargins(28, 24, 28, 20);
    layout.column->setSpacing(spacing);
    layout.title = new QLabel(&sheet);
    layout.title->setObjectName(QStringLiteral("titleTextField"));
    QFont titleFont = layout.title->font();
    titleFont.setPixelSize(18);
    titleFont.setWeight(QFont::Bold);
    layout.title->setFont(titleFont);
    layout.message = new QLabel(&sheet);
    layout.message->setObjectName(QStringLiteral("messageTextField"));
    layout.message->setWordWrap(true);
    setTextColor(*layout.message, shell::Theme::color("#F3").value_or(QColor(Qt::darkGray)));
    layout.column->addWidget(layout.title);
    layout.column->addWidget(layout.message);
    return layout;
}

} // namespace quorvel::views
