/*
 * Prepares the window around a content widget each time that content is about to show. A
 * FrameKeeper parented to the content restores the saved frame once, then saves the frame on each
 * move or resize, so the saving stops when the content is destroyed. The title, background and
 * flags follow, and a flag change on a visible window is deferred to the main queue.
 */
#include "shell/window/ContentWindow.h"

#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"
#include "shell/NamesAndKeys.h"
#include "shell/controls/Theme.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <vector>

namespace quorvel::shell {
namespace {

constexpr Qt::WindowFlags kWindowFlags = Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                                         Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint;
constexpr const char* kFrameKeeperName = "windowFrameKeeper";

// Keeps the window's frame under "SavedWindowFrame" while its content lives.
class FrameKeeper final : public QObject {
public:
    FrameKeeper(QWidget& window, QWidget& content, platform::UserDefaults& defaults)
        : QObject(&content), window_(&window), defaults_(defaults)
    {
        setObjectName(QLatin1String(kFrameKeeperName));
        window.installEventFilter(this);
    }
    // `window_` is a QPointer, so a window destroyed first is not touched here.
    ~FrameKeeper() override
    {
        if (window_)
            window_->removeEventFilter(this);
    }

    QWidget* window() const { return window_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
            const QByteArray frame = window_->saveGeometry();
            defaults_.set(SavedWindowFrame, std::vector<std::uint8_t>(frame.begin(), frame.end()));
        }
        // The event is not consumed, so the window still moves and resizes as usual.
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<QWidget> window_;
    platform::UserDefaults& defaults_;
};

void keepFrame(QWidget& window, QWidget& content, platform::UserDefaults& defaults)
{
    auto* keeper = content.findChild<FrameKeeper*>(QLatin1String(kFrameKeeperName), Qt::FindDirectChildrenOnly);
    // This window's frame is already kept, so nothing is restored again and a repeated setup
    // leaves the window where the user put it.
    if (keeper && keeper->window() == &window)
        return;
    // A keeper for another window, left after the content was moved, is replaced; deleting null
    // does nothing.
    delete keeper;
    if (const auto frame = platform::valueAs<std::vector<std::uint8_t>>(defaults.value(SavedWindowFrame)))
        window.restoreGeometry(QByteArray(reinterpret_cast<const char*>(frame->data()), static_cast<qsizetype>(frame->size())));
    new FrameKeeper(window, content, defaults);
}

} // namespace

bool setUpContentWindow(QWidget& content, platform::UserDefaults& defaults)
{
    QWidget* window = content.window();
    // A content that is its own window is left as it is.
    if (window == &content)
        return false;
    keepFrame(*window, content, defaults);
    window->setWindowTitle(QStringLiteral("Quorvel"));
    if (const auto background = Theme::color("#Bg1")) {
        QPalette palette = window->palette();
        palette.setColor(QPalette::Window, *background);
        window->setPalette(palette);
    }
    window->raise();
    window->activateWindow();
    // Only the hint bits are compared, with the window type masked off; when they already match,
    // no flag change is needed.
    if ((window->windowFlags() & ~Qt::WindowType_Mask) == (kWindowFlags & ~Qt::WindowType_Mask))
        return false;
    if (!window->isVisible()) {
        window->setWindowFlags(kWindowFlags);
        return false;
    }
    // setWindowFlags hides a shown window, so the flags are set and the window shown again on a
    // later turn. The QPointer skips a window deleted in the meantime.
    platform::postToMain([window = QPointer<QWidget>(window)] {
        if (!window)
            return;
        window->setWindowFlags(kWindowFlags);
        window->show();
    });
    return true;
}

} // namespace quorvel::shell
