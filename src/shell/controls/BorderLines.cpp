/*
 * Draws thin coloured lines along chosen edges of a widget as child widgets, and removes them
 * again by the object name they share.
 */
#include "shell/controls/BorderLines.h"

#include <QPalette>
#include <QWidget>

#include <cmath>

namespace quorvel::shell {

QRectF borderLineRect(RectEdge edge, QSizeF size, double thickness)
{
    const double w = size.width();
    const double h = size.height();
    switch (edge) {
    // For a 100×40 widget with thickness 1, minY gives (0, 39, 100, 1), the bottom line, and maxY
    // gives (0, 0, 100, 1), the top one.
    case RectEdge::minX: return {0, 0, thickness, h};
    case RectEdge::minY: return {0, h - thickness, w, thickness};
    case RectEdge::maxX: return {w - thickness, 0, thickness, h};
    case RectEdge::maxY: return {0, 0, w, thickness};
    }
    // Reached only for a value outside the four enumerators, which gets an empty frame.
    return {};
}

void addBorderLines(QWidget& widget, std::initializer_list<RectEdge> edges, const QColor& color, double thickness)
{
    for (const RectEdge edge : edges) {
        const QRectF frame = borderLineRect(edge, widget.size(), thickness);
        auto* line = new QWidget(&widget);
        line->setObjectName(QStringLiteral("borderLine"));
        // Clicks pass through the line to the widget underneath.
        line->setAttribute(Qt::WA_TransparentForMouseEvents);
        // Auto-fill with the palette's Window colour paints the line as a solid block.
        line->setAutoFillBackground(true);
        QPalette palette = line->palette();
        palette.setColor(QPalette::Window, color);
        line->setPalette(palette);
        // A half-point line still takes one device pixel.
        line->setGeometry(frame.toAlignedRect());
        line->show();
    }
}

void removeBorderLines(QWidget& widget)
{
    for (QWidget* line : widget.findChildren<QWidget*>(QStringLiteral("borderLine"), Qt::FindDirectChildrenOnly)) {
        line->hide();
        // Detaching at once keeps a later findChildren or a second removal from finding the line
        // before deleteLater runs.
        line->setParent(nullptr);
        line->deleteLater();
    }
}

} // namespace quorvel::shell
