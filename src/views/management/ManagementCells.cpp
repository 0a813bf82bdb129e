/*
 * Builds the rows of the pen management table. ManagementPenRowView paints each row's background
 * and hover border from theme colours and tracks the pointer through enter and leave events. The
 * connected row adds the name column, battery and buttons and emits selected on a left click. The
 * disconnected row lays out name, address and its two buttons. Neither subclass has paint code of
 * its own: both rely on the base class's paintEvent.
 */
#include "views/management/ManagementCells.h"

#include "shell/controls/ColorButtons.h"
#include "shell/controls/HoverButtons.h"
#include "shell/controls/Theme.h"
#include "views/PanelLooks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

namespace quorvel::views {
namespace {

// The pen's name above its MAC address.
QVBoxLayout* nameColumn(QLabel* name, QLabel* mac)
{
    // Stretches above and below keep the two labels centred in the row's height.
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    column->addStretch(1);
    column->addWidget(name);
    column->addWidget(mac);
    column->addStretch(1);
    return column;
}

} // namespace

ManagementPenRowView::ManagementPenRowView(bool pointingHand, QWidget* parent)
    : QFrame(parent), pointingHand_(pointingHand)
{
    // WA_Hover makes Qt repaint the row as the pointer enters and leaves it.
    setAttribute(Qt::WA_Hover);
}

void ManagementPenRowView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // A colour the theme lacks leaves that part undrawn.
    if (const auto background = shell::Theme::color(hovered_ ? "#Bg3" : "#Bg2"))
        painter.fillRect(rect(), *background);
    if (hovered_) {
        if (const auto border = shell::Theme::color("#L1")) {
            painter.setPen(QPen(*border, 1.0));
            // The half-pixel inset puts the 1-pixel line on the row's outermost pixels instead of
            // half outside it.
            painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
        }
    }
    // The frame is drawn after the fill, so it stays on top.
    QFrame::paintEvent(event);
}

void ManagementPenRowView::enterEvent(QEnterEvent* event)
{
    hovered_ = true;
    // Only rows made with pointingHand set change the cursor; the disconnected row passes false
    // and keeps the arrow.
    if (pointingHand_)
        setCursor(Qt::PointingHandCursor);
    update();
    QFrame::enterEvent(event);
}

void ManagementPenRowView::leaveEvent(QEvent* event)
{
    hovered_ = false;
    if (pointingHand_)
        setCursor(Qt::ArrowCursor);
    update();
    QFrame::leaveEvent(event);
}

ManagementTableConnectedCellView::ManagementTableConnectedCellView(QWidget* parent)
    : ManagementPenRowView(true, parent)
{
    setObjectName(QStringLiteral("managementTableConnectedCell"));
    penNameTextField = makeTextLabel(this, "penNameTextField", 16, "#F1", true);
    macAddressTextField = makeTextLabel(this, "macAddressTextField", 12, "#F3");
    batteryLevelImageView = new QLabel(this);
    batteryLevelImageView->setObjectName(QStringLiteral("batteryLevelImageView"));
    batteryLevelImageView->setFixedSize(28, 16);
    batteryLevelTextField = makeTextLabel(this, "batteryLevelTextField", 13, "#F1");
    // One width for every row, so the batteries stand in one column.
    batteryLevelTextField->setFixedWidth(76);
    movePenDataButton = new shell::BlackButton(QString(), this);
    movePenDataButton->setObjectName(QStringLiteral("movePenDataButton"));
    // Hidden from the start; nothing in this file shows it.
    movePenDataButton->hide();
    disconnectPenButton = new shell::WhiteButton(QString(), this);
    disconnectPenButton->setObjectName(QStringLiteral("disconnectPenButton"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 20, 0);
    row->setSpacing(8);
    row->addLayout(nameColumn(penNameTextField, macAddressTextField), 1);
    row->addWidget(batteryLevelImageView);
    row->addWidget(batteryLevelTextField);
    row->addSpacing(16);
    row->addWidget(movePenDataButton);
    row->addWidget(disconnectPenButton);
}

void ManagementTableConnectedCellView::mouseReleaseEvent(QMouseEvent* event)
{
    ManagementPenRowView::mouseReleaseEvent(event);
    // The release must be over the row, so a press dragged out of it selects nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT selected();
}

ManagementTableDisconnctedCellView::ManagementTableDisconnctedCellView(QWidget* parent)
    : ManagementPenRowView(false, parent)
{
    setObjectName(QStringLiteral("managementTableDisonnectedCell"));
    penNameTextField = makeTextLabel(this, "penNameTextField", 14, "#F1", true);
    // The addresses of the rows below one another.
    penNameTextField->setMinimumWidth(180);
    macAddressTextField = makeTextLabel(this, "macAddressTextField", 12, "#F3");
    connectPenButton = new shell::NoBorderAddBottomLayerButton(QString(), this);
    connectPenButton->setObjectName(QStringLiteral("connectPenButton"));
    deregisterPenButton = new shell::NoBorderAddBottomLayerButton(QString(), this);
    deregisterPenButton->setObjectName(QStringLiteral("deregisterPenButton"));
    // The deregister button takes the #F3 tint, the same theme colour as the address text.
    deregisterPenButton->setContentTintColor(shell::Theme::color("#F3"));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(24, 0, 20, 0);
    row->setSpacing(12);
    row->addWidget(penNameTextField);
    row->addWidget(macAddressTextField);
    row->addStretch(1);
    row->addWidget(connectPenButton);
    row->addWidget(deregisterPenButton);
}

} // namespace quorvel::views
