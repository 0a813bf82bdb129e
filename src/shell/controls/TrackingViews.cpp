/*
 * Cursor changes on hover. The box always shows a hand; the text field shows a hand unless the
 * stored last login account equals Guest, which it reads anew each time the pointer enters.
 * Leaving restores the arrow for both.
 */
#include "shell/controls/TrackingViews.h"

#include "platform/UserDefaults.h"
#include "shell/NamesAndKeys.h"

#include <QEnterEvent>

namespace quorvel::shell {

TrackingBox::TrackingBox(QWidget* parent)
    : QFrame(parent)
{
}

void TrackingBox::enterEvent(QEnterEvent* event)
{
    setCursor(Qt::PointingHandCursor);
    QFrame::enterEvent(event);
}

void TrackingBox::leaveEvent(QEvent* event)
{
    setCursor(Qt::ArrowCursor);
    QFrame::leaveEvent(event);
}

TrackingTextField::TrackingTextField(const platform::UserDefaults& defaults, const QString& text, QWidget* parent)
    : QLabel(text, parent), defaults_(defaults)
{
}

void TrackingTextField::enterEvent(QEnterEvent* event)
{
    // An absent account is not the guest: it keeps the hand.
    const bool guest = defaults_.stringForKey(defaultsKey::lastLoginAccount) == Guest;
    setCursor(guest ? Qt::ArrowCursor : Qt::PointingHandCursor);
    QLabel::enterEvent(event);
}

void TrackingTextField::leaveEvent(QEvent* event)
{
    // The arrow comes back whatever enterEvent chose.
    setCursor(Qt::ArrowCursor);
    QLabel::leaveEvent(event);
}

} // namespace quorvel::shell
