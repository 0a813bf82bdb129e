/*
 * Shows a small frameless notice by the status icon. NoticePopupViewController is the fixed-width,
 * word-wrapped label holding the text, noticePopupFrame works out where it goes, and NoticePopup
 * keeps at most one such window, closing the old one before each show and on destruction. The
 * popup is a tool window that stays on top, does not take focus and deletes itself when closed.
 */
#include "account/NoticePopup.h"

#include "platform/Trace.h"
#include "shell/window/StoryboardFactory.h"
#include "shell/controls/Theme.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace quorvel::account {
namespace {
constexpr int kGap = 6;
constexpr int kWidth = 280;
} // namespace

NoticePopupViewController::NoticePopupViewController(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("noticePopupViewController"));
    noticeTextField_ = new QLabel(this);
    noticeTextField_->setObjectName(QStringLiteral("noticeTextField"));
    // Plain text, so the notice is never read as rich text or markup.
    noticeTextField_->setTextFormat(Qt::PlainText);
    noticeTextField_->setWordWrap(true);
    noticeTextField_->setAlignment(Qt::AlignCenter);
    const QColor text = shell::Theme::color("#F1").value_or(QColor(0x1F, 0x23, 0x29));
    const QColor background = shell::Theme::color("#Bg2").value_or(QColor(0xF5, 0xF6, 0xF8));
    const QColor line = shell::Theme::color("#L2").value_or(QColor(0xD5, 0xD9, 0xE0));
    setStyleSheet(QStringLiteral("QWidget#noticePopupViewController { background: %1; border: 1px solid %2;"
                                 " border-radius: 8px; } QLabel { font-size: 13px; color: %3; }")
                      .arg(background.name(), line.name(), text.name()));
    // Without this attribute a plain QWidget does not paint the style sheet's background, border
    // or radius.
    setAttribute(Qt::WA_StyledBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 14, 18, 14);
    layout->addWidget(noticeTextField_);
    setFixedWidth(kWidth);
}

void NoticePopupViewController::setNoticeText(const QString& text)
{
    noticeTextField_->setText(text);
    // With the width fixed, adjustSize lets the height follow the wrapped text.
    adjustSize();
}

QString NoticePopupViewController::noticeText() const
{
    return noticeTextField_->text();
}

// For example, a 280×60 popup, an icon at (1000,0) of 22×22 and a 1920×1080 screen: the icon's
// centre is (1010,11), above the screen centre, so left = 1010 − 140 = 870 and top = 21 + 1 + 6 =
// 28, both already within the screen.
QRect noticePopupFrame(QSize popup, QRect icon, QRect screen)
{
    QRect frame({}, popup);
    // An invalid icon rectangle, or one off this screen, puts the popup in the screen's centre.
    if (!icon.isValid() || !screen.intersects(icon)) {
        frame.moveCenter(screen.center());
        return frame;
    }
    frame.moveLeft(icon.center().x() - popup.width() / 2);
    if (icon.center().y() < screen.center().y())
        frame.moveTop(icon.bottom() + 1 + kGap);
    else
        frame.moveBottom(icon.top() - 1 - kGap);
    // The max keeps the upper bound at least the lower one when the popup is wider or taller than
    // the screen, as std::clamp requires; the popup then sits at the screen's left or top.
    frame.moveLeft(std::clamp(frame.left(), screen.left(), std::max(screen.left(), screen.right() + 1 - popup.width())));
    frame.moveTop(std::clamp(frame.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - popup.height())));
    return frame;
}

NoticePopup::~NoticePopup()
{
    close();
}

void NoticePopup::show(const QString& text, QRect statusIcon)
{
    close();
    QWidget* content = views_.makeNoticePopupVC();
    // The factory may give no view; then nothing is shown and window_ stays cleared.
    if (!content) {
        platform::trace("NoticePopup: no view to show");
        return;
    }
    // A view of another type is still shown, only without the text.
    if (auto* notice = qobject_cast<NoticePopupViewController*>(content))
        notice->setNoticeText(text);
    content->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                            Qt::WindowDoesNotAcceptFocus);
    content->setAttribute(Qt::WA_ShowWithoutActivating);
    content->setAttribute(Qt::WA_DeleteOnClose);
    content->adjustSize();
    // The screen under the icon's centre is used if there is one, else the primary screen; with
    // neither, the window keeps its own geometry.
    QScreen* screen = statusIcon.isValid() ? QGuiApplication::screenAt(statusIcon.center()) : nullptr;
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (screen)
        content->setGeometry(noticePopupFrame(content->size(), statusIcon, screen->availableGeometry()));
    // Remembered so that the next show, or destruction, closes this window first.
    window_ = content;
    content->show();
}

void NoticePopup::close()
{
    // Because of WA_DeleteOnClose, closing also deletes the widget.
    if (window_)
        window_->close();
    window_ = nullptr;
}

} // namespace quorvel::account
