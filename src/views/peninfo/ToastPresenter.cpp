/*
 * Finds the view that a widget's window shows its content in and lays a timed toast over it. The
 * toast is a child of that view, and the scheduler removes it through a QPointer, so a toast that
 * is already deleted is skipped.
 */
#include "views/peninfo/ToastPresenter.h"

#include "shell/window/ToastMessageView.h"

#include <QFrame>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QMainWindow>
#include <QPointer>

namespace quorvel::views {
namespace {
constexpr QSize kToastSize(420, 200);
}

QWidget* contentFrameOf(const QWidget& view)
{
    // A hidden widget gives null, which callers treat as being in no window.
    if (!view.isVisible())
        return nullptr;
    QWidget* window = view.window();
    if (auto* mainWindow = qobject_cast<QMainWindow*>(window); mainWindow && mainWindow->centralWidget())
        return mainWindow->centralWidget();
    return window;
}

shell::ToastMessageView* showToastMessage(QWidget& content, const QString& text, platform::Scheduler& scheduler)
{
    auto* toast = new shell::ToastMessageView(&content);
    const QPoint centre = content.rect().center();
    // The toast is centred by halving its fixed size: a 1000 x 600 content rect has its centre at
    // (499, 299), which puts the top-left corner at (289, 199).
    toast->setGeometry(QRect(QPoint(centre.x() - kToastSize.width() / 2, centre.y() - kToastSize.height() / 2),
                             kToastSize));
    auto* shadow = new QGraphicsDropShadowEffect(toast);
    shadow->setColor(QColor(0, 0, 0, 128));
    shadow->setOffset(1, 2);
    shadow->setBlurRadius(3);
    toast->contentView()->setGraphicsEffect(shadow);
    toast->toastMessageTextField()->setText(text);
    toast->show();
    toast->raise();
    // Each toast goes by its own timer, so a second one never leaves the first on screen.
    scheduler.schedule(toastDuration, [toast = QPointer(toast)] {
        if (!toast)
            return;
        toast->hide();
        toast->deleteLater();
    });
    return toast;
}

} // namespace quorvel::views
