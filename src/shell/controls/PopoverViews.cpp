/*
 * A content view that, once shown or moved to a new parent while visible, puts one background view
 * at the bottom of its window and keeps it covering that window. The content view filters the
 * window's resize events to resize the background, while the background paints "#Bg2" and lets
 * mouse events through.
 */
#include "shell/controls/PopoverViews.h"

#include "shell/controls/Theme.h"

#include <QEvent>
#include <QPainter>

namespace quorvel::shell {

PopoverBackgroundView::PopoverBackgroundView(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("popoverBackgroundView"));
    // Clicks fall through to the widgets stacked above the background.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void PopoverBackgroundView::paintEvent(QPaintEvent*)
{
    // When the theme has no "#Bg2", nothing is painted.
    if (const auto background = Theme::color("#Bg2"))
        QPainter(this).fillRect(rect(), *background);
}

PopoverContentView::PopoverContentView(QWidget* parent)
    : QWidget(parent)
{
}

bool PopoverContentView::event(QEvent* event)
{
    // The base handles the event first; a ParentChange while hidden attaches nothing until the
    // next Show.
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange)
        attachBackground();
    return handled;
}

bool PopoverContentView::eventFilter(QObject* watched, QEvent* event)
{
    if (backgroundView_ && watched == backgroundView_->parent() && event->type() == QEvent::Resize)
        backgroundView_->setGeometry(backgroundView_->parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void PopoverContentView::attachBackground()
{
    // Later moves keep the one background.
    if (backgroundView_ || !isVisible())
        return;
    QWidget* frame = window();
    backgroundView_ = new PopoverBackgroundView(frame);
    backgroundView_->setGeometry(frame->rect());
    // lower() places the background below the window's other children.
    backgroundView_->lower();
    backgroundView_->show();
    // eventFilter matches the watched object against the background's parent, the window, to
    // follow its resizes.
    frame->installEventFilter(this);
}

} // namespace quorvel::shell
