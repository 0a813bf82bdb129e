#pragma once

#include <QColor>
#include <QRectF>
#include <QSizeF>

#include <initializer_list>

class QWidget;

namespace quorvel::shell {

// The edges of a rectangle by their platform numbers. Frames are in Qt's top-left coordinates, so
// minY (1) is the bottom line and maxY (3) the top one.
enum class RectEdge { minX = 0, minY = 1, maxX = 2, maxY = 3 };

QRectF borderLineRect(RectEdge edge, QSizeF size, double thickness);

// Adds one line of the colour per edge as a child of the widget, framed from its current size:
// the lines do not follow later size changes. Removing them is removing the widget's children named
// "borderLine".
void addBorderLines(QWidget& widget, std::initializer_list<RectEdge> edges, const QColor& color, double thickness);
// Takes every line added above off the widget at once.
void removeBorderLines(QWidget& widget);

} // namespace quorvel::shell
