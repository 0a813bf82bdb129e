/*
 * A list row that paints its own background. The constructor lays out bold name and grey MAC
 * labels. Enter and leave set the hover flag and cursor, and setSelected sets the selected flag.
 * Each of these requests a repaint, and paintEvent picks theme colours from the two flags.
 */
#include "views/register/PenRegisterRows.h"

#include "shell/controls/Theme.h"
#include "views/PanelLooks.h"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace quorvel::views {

PenRegisterTableCellView::PenRegisterTableCellView(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("penRegisterTableCell"));
    // WA_Hover makes Qt send hover events and repaint the row on entering and leaving it.
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(16, 0, 16, 0);
    penNameTextField_ = new QLabel(this);
    penNameTextField_->setObjectName(QStringLiteral("penNameTextField"));
    // Plain text, so an advertised name containing markup shows as typed instead of being
    // rendered.
    penNameTextField_->setTextFormat(Qt::PlainText);
    QFont bold = penNameTextField_->font();
    bold.setWeight(QFont::DemiBold);
    penNameTextField_->setFont(bold);
    macAddressTextField_ = new QLabel(this);
    macAddressTextField_->setObjectName(QStringLiteral("macAddressTextField"));
    macAddressTextField_->setTextFormat(Qt::PlainText);
    // Each theme colour falls back to a fixed Qt colour when the theme lacks it.
    setTextColor(*penNameTextField_, shell::Theme::color("#F1").value_or(QColor(Qt::black)));
    setTextColor(*macAddressTextField_, shell::Theme::color("#F3").value_or(QColor(Qt::darkGray)));
    row->addWidget(penNameTextField_, 1);
    row->addWidget(macAddressTextField_);
}

void PenRegisterTableCellView::setSelected(bool selected)
{
    selected_ = selected;
    update();
}

void PenRegisterTableCellView::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    setCursor(Qt::PointingHandCursor);
    update();
    QFrame::enterEvent(event);
}

void PenRegisterTableCellView::leaveEvent(QEvent* event)
{
    hovered_ = false;
    setCursor(Qt::ArrowCursor);
    update();
    QFrame::leaveEvent(event);
}

void PenRegisterTableCellView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // A colour the theme lacks leaves that part undrawn.
    const auto background = shell::Theme::color(hovered_ || selected_ ? "#Bg3" : "#Bg2");
    if (background)
        painter.fillRect(rect(), *background);
    if (hovered_ || selected_) {
        if (const auto border = shell::Theme::color("#L1")) {
            painter.setPen(QPen(*border, 1.0));
            // The half-pixel inset keeps the one-pixel line inside the row. A 100×44 row gets a
            // rectangle from 0.5 to 99.5 and from 0.5 to 43.5, so the right and bottom edges are
            // not clipped.
            painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
}

} // namespace quorvel::views
