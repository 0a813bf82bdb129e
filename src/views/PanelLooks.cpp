/*
 * Helpers that apply the theme's named colours, icons and fonts to Qt widgets and build the common
 * sheet frame. A missing theme name falls back to a plain Qt colour, an empty image or no
 * background fill, depending on the helper.
 */
#include "views/PanelLooks.h"

#include "shell/controls/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel::views {

void setImageNamed(QLabel& view, std::string_view name)
{
    // The name is stored before the lookup, so the property names the requested image even when
    // the theme has none.
    view.setProperty("imageName", QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
    const auto icon = shell::Theme::icon(name);
    if (!icon) {
        view.clear();
        return;
    }
    // The pixmap size is the label's current size, else its size hint, else 24 by 24, rendered at
    // the screen's pixel ratio.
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

QLabel* makeTextLabel(QWidget* parent, const char* objectName, int pixelSize, std::string_view colourName, bool bold)
{
    auto* view = new QLabel(parent);
    view->setObjectName(QLatin1String(objectName));
    view->setTextFormat(Qt::PlainText);
    QFont font = view->font();
    font.setPixelSize(pixelSize);
    // DemiBold here, while the sheet titles use Bold.
    if (bold)
        font.setWeight(QFont::DemiBold);
    view->setFont(font);
    setTextColor(*view, shell::Theme::color(colourName).value_or(QColor(Qt::black)));
    return view;
}

QLabel* makeImageView(QWidget* parent, const char* objectName, QSize size)
{
    auto* view = new QLabel(parent);
    view->setObjectName(QLatin1String(objectName));
    view->setFixedSize(size);
    view->setAlignment(Qt::AlignCenter);
    return view;
}

std::string storageGaugeImage(int usedPercent)
{
    const int v = std::clamp(usedPercent, 0, 100);
    if (v == 0)
        return "ic-graph-0";
    if (v < 20)
        return "ic-graph-1";
    // Example: 57 gives "ic-graph-5", 20 gives "ic-graph-2" and 100 gives "ic-graph-10"; 150
    // clamps to 100 and -3 to 0.
    return "ic-graph-" + std::to_string(v / 10);
}

void setTextColor(QWidget& view, const QColor& color)
{
    QPalette palette = view.palette();
    // WindowText colours labels and Text colours editable fields, so one call suits both.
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
    // The title takes no colour of its own and keeps the palette's text colour.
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
