/*
 * Paints a ColorButton from the look that colorButtonLook() derives from the button's kind and
 * state. The button keeps that state itself: hovered_ is set on enter and cleared on leave, and
 * pressedSinceEntered_ is set by a press and cleared on each crossing of the edge. The cursor is
 * reset on every crossing and on every change of enabled state, since both can change
 * pointingHand.
 */
#include "shell/controls/ColorButtons.h"

#include "shell/controls/Theme.h"

#include <QEnterEvent>
#include <QPainter>
#include <QPainterPath>

namespace quorvel::shell {

ColorButton::ColorButton(ColorButtonKind kind, const QString& text, QWidget* parent)
    : QPushButton(text, parent), kind_(kind)
{
    setFlat(true);
    setFocusPolicy(Qt::TabFocus);
    // WA_Hover makes Qt repaint the button when the pointer enters or leaves it.
    setAttribute(Qt::WA_Hover);
    // The look of a press lasts until the pointer next crosses the edge.
    connect(this, &QPushButton::pressed, this, [this] { pressedSinceEntered_ = true; });
}

ColorButtonLook ColorButton::look() const
{
    // isDown() supplies the live press, so the look changes while the button is held.
    return colorButtonLook(kind_, {isEnabled(), hovered_, isDown(), pressedSinceEntered_});
}

QSize ColorButton::sizeHint() const
{
    const QSize text = fontMetrics().size(Qt::TextShowMnemonic, this->text());
    // At least 88 by 32: text of 70×16 gives 102×32, from 70+32 and max(32, 16+14).
    return {std::max(88, text.width() + 32), std::max(32, text.height() + 14)};
}

void ColorButton::paintEvent(QPaintEvent*)
{
    const ColorButtonLook current = look();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Inset by half a pixel so that a one-pixel antialiased border falls on whole pixels and is
    // not clipped at the edge.
    const QRectF frame = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(frame, 1.0, 1.0);
    // A colour the theme lacks leaves that part undrawn.
    if (const auto background = Theme::color(current.background))
        painter.fillPath(shape, *background);
    if (current.borderWidth > 0 && current.borderColor) {
        if (const auto border = Theme::color(*current.borderColor))
            painter.strokePath(shape, QPen(*border, current.borderWidth));
    }
    // A tint the theme lacks falls back to the palette's button text colour.
    const QColor tint = Theme::color(current.tint).value_or(palette().color(QPalette::ButtonText));
    QRect content = rect().adjusted(8, 0, -8, 0);
    if (!icon().isNull()) {
        const QSize size = iconSize();
        const QRect place(content.left(), (height() - size.height()) / 2, size.width(), size.height());
        icon().paint(&painter, place);
        // The text is then centred in the space to the right of the icon, starting 6 pixels after
        // it.
        content.setLeft(place.right() + 6);
    }
    painter.setPen(tint);
    painter.drawText(content, Qt::AlignCenter | Qt::TextShowMnemonic, text());
}

void ColorButton::enterEvent(QEnterEvent* event)
{
    crossed(true);
    QPushButton::enterEvent(event);
}

void ColorButton::leaveEvent(QEvent* event)
{
    crossed(false);
    QPushButton::leaveEvent(event);
}

void ColorButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::EnabledChange)
        setCursor(look().pointingHand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QPushButton::changeEvent(event);
}

void ColorButton::crossed(bool entered)
{
    hovered_ = entered;
    // Every crossing clears the press memory, so the hover border comes back after the pointer
    // leaves and re-enters.
    pressedSinceEntered_ = false;
    setCursor(look().pointingHand ? Qt::PointingHandCursor : Qt::ArrowCursor);
    update();
}

} // namespace quorvel::shell
