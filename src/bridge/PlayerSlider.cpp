/*
 * Paints the slider by hand: the style supplies only the groove rectangle and the knob, and the
 * track and its played part are rounded bars in theme colours.
 */
#include "bridge/PlayerSlider.h"

#include "shell/controls/Theme.h"

#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionSlider>

#include <algorithm>

namespace quorvel::bridge {
namespace {

void fillBar(QPainter& painter, const QRectF& bar, const char* colorName)
{
    QPainterPath path;
    // A corner radius of half the bar height rounds each end fully; a theme colour that is missing
    // falls back to gray.
    path.addRoundedRect(bar, PlayerSlider::kBarHeight / 2, PlayerSlider::kBarHeight / 2);
    painter.fillPath(path, shell::Theme::color(colorName).value_or(Qt::gray));
}

} // namespace

PlayerSlider::PlayerSlider(QWidget* parent) : QSlider(Qt::Horizontal, parent) {}

double PlayerSlider::playedFraction(int value, int minimum, int maximum)
{
    if (maximum <= minimum)
        return 0;
    // E.g. value 30 in 0..120 gives 0.25; values outside the range clamp to 0 or 1.
    return std::clamp(static_cast<double>(value - minimum) / (static_cast<double>(maximum) - minimum), 0.0, 1.0);
}

void PlayerSlider::paintEvent(QPaintEvent*)
{
    QStyleOptionSlider option;
    initStyleOption(&option);
    const QRect groove = style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, this);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal top = groove.center().y() + 0.5 - kBarHeight / 2;
    fillBar(painter, QRectF(groove.x(), top, groove.width(), kBarHeight), "#L2");
    // The played part leaves room for half the knob at the far end.
    const qreal played = playedFraction(value(), minimum(), maximum()) * std::max(0, width() - 8);
    if (played > 0)
        fillBar(painter, QRectF(groove.x(), top, played, kBarHeight), "#Apple_Blue");

    // Only the knob is left for the style to draw, above the bars painted already.
    option.subControls = QStyle::SC_SliderHandle;
    style()->drawComplexControl(QStyle::CC_Slider, &option, &painter, this);
}

} // namespace quorvel::bridge
