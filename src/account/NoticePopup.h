#pragma once

#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>

class QLabel;

namespace quorvel::shell {
class StoryboardFactory;
}

namespace quorvel::account {

// The popup's content ("noticePopupVC"): one line of text.
class NoticePopupViewController final : public QWidget {
    Q_OBJECT
public:
    explicit NoticePopupViewController(QWidget* parent = nullptr);

    void setNoticeText(const QString& text);
    QString noticeText() const;

private:
    QLabel* noticeTextField_ = nullptr;
};

// Where the popup goes: centred under a status icon in the upper half of the screen, above one in
// the lower half, always inside the screen; centred on the screen without an icon.
QRect noticePopupFrame(QSize popup, QRect icon, QRect screen);

// A small frameless window by the status icon that tells what the program is doing while nothing
// else can be done (the update's download). Not focusable; it closes only when told. Main thread.
class NoticePopup {
public:
    // Its content comes from `views`, which outlives it.
    explicit NoticePopup(const shell::StoryboardFactory& views) : views_(views) {}
    NoticePopup(const NoticePopup&) = delete;
    NoticePopup& operator=(const NoticePopup&) = delete;
    ~NoticePopup();

    // Shows the text, made by the view factory's "noticePopupVC"; replaces an open one.
    void show(const QString& text, QRect statusIcon);
    void close();
    QWidget* window() const { return window_; }

private:
    const shell::StoryboardFactory& views_;
    QPointer<QWidget> window_;
};

} // namespace quorvel::account
