/*
 * A scroll bar painted over the style's own drawing: the event rectangle is filled with the track
 * colour, then a 4-pixel-wide bar is drawn at the left of the style's slider rectangle in the knob
 * colour.
 */
#include "shell/controls/Scrollers.h"

#include "shell/controls/Theme.h"

#include <QPaintEvent>
#include <QPainter>
#include <QStyleOptionSlider>

namespace quorvel::shell {

FlatScroller::FlatScroller(std::string_view track, std::optional<std::string_view> knob, QWidget* parent)
    : QScrollBar(parent), track_(track), knob_(knob)
{
}

QRect FlatScroller::knobBarRect() const
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect knob = style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
    // Example: a slider rectangle of (0, 40, 12, 80) gives a bar of (0, 40, 4, 80).
    return {knob.x(), knob.y(), 4, knob.height()};
}

void FlatScroller::paintEvent(QPaintEvent* event)
{
    QScrollBar::paintEvent(event);
    QPainter painter(this);
    // One fill colour, as a drawing context keeps it: a colour the theme lacks leaves the last one.
    QColor fill(Qt::black);
    if (const auto track = Theme::color(track_))
        fill = *track;
    painter.fillRect(event->rect(), fill);
    // Without a knob name the bar is black; a knob name the theme lacks keeps the track colour, so
    // that bar blends into the track.
    if (!knob_)
        fill = Qt::black;
    else if (const auto knob = Theme::color(*knob_))
        fill = *knob;
    painter.fillRect(knobBarRect(), fill);
}

} // namespace quorvel::shell
