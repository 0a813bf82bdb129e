// The main view's window: its set-up, its restore rule, the notice, and what the coordinator
// asks of the window side.
#include "app/MainSplitViewController.h"

#include "pen/hub/PenHubShell.h"
#include "platform/LocalizedFormat.h"
#include "platform/MainQueue.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/window/Alerts.h"
#include "shell/window/ContentWindow.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/Localization.h"
#include "shell/NamesAndKeys.h"
#include "shell/window/PasswordSheetSetup.h"
#include "shell/Settings.h"
#include "shell/window/Sheet.h"
#include "shell/desktop/Sounds.h"
#include "shell/window/StoryboardFactory.h"

#include <QApplication>
#include <QEvent>
#include <QMainWindow>
#include <QWindowStateChangeEvent>

#include <algorithm>
#include <array>

namespace quorvel::app {
namespace {
// Longest notice shown, counted in bytes of its UTF-8 text.
constexpr std::size_t kNoticeBytes = 2048;

// The view a top-level window shows: a main window's central widget, or the window itself.
QWidget* contentOf(QWidget* window)
{
    // A main window without a central widget gives null, and windows() skips such a window.
    if (auto* mainWindow = qobject_cast<QMainWindow*>(window))
        return mainWindow->centralWidget();
    return window;
}
} // namespace

// Gives the notice whole up to 2048 bytes. A longer notice is cut at 2048 bytes, then moved back
// so that no multi-byte UTF-8 character is split.
std::string noticeText(std::string_view notice)
{
    if (notice.size() <= kNoticeBytes)
        return std::string(notice);
    // Example: if bytes 2046 to 2048 hold one three-byte character, then notice[2048] and
    // notice[2047] are continuation bytes (10xxxxxx). The end steps back to 2046, the lead byte,
    // and the text keeps bytes 0 to 2045.
    std::size_t end = kNoticeBytes;
    // Back to the first byte of a character.
    while (end > 0 && (static_cast<unsigned char>(notice[end]) & 0xC0) == 0x80)
        --end;
    return std::string(notice.substr(0, end));
}

void MainSplitViewController::setUpWindow()
{
    QWidget* host = window();
    // Moves the filter when window() differs from the window watched at the last set-up, so that
    // only the current window's events arrive here.
    if (host != watchedWindow_) {
        if (watchedWindow_)
            watchedWindow_->removeEventFilter(this);
        watchedWindow_ = host;
        // Its restore after minimising.
        host->installEventFilter(this);
    }
    // After the window set-up come the status menu, when a maker was given, and then the notice
    // request.
    reshowingWindow_ = shell::setUpContentWindow(*this, services_.defaults);
    if (services_.makeStatusBarMenu)
        services_.makeStatusBarMenu();
    showNotice();
}

void MainSplitViewController::showNotice()
{
    if (!services_.getNoticeMessage)
        return;
    // The reply may come after this controller is destroyed; the weak pointer to alive_ lets it
    // see that and drop the notice. Posting to the main queue shows the alert on the main thread.
    services_.getNoticeMessage([alive = std::weak_ptr(alive_), &alerts = services_.alerts](std::string notice) {
        platform::postToMain([alive, &alerts, notice = std::move(notice)] {
            // An empty notice shows nothing.
            if (!alive.lock() || notice.empty())
                return;
            alerts.showAlert(QString::fromStdString(noticeText(notice)));
        });
    });
}

bool MainSplitViewController::eventFilter(QObject* watched, QEvent* event)
{
    // Events of any other watched object go straight to the base filter.
    if (watched != watchedWindow_)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::WindowStateChange:
        // Only a change whose old state was minimised, and whose window is no longer minimised,
        // counts as a restore.
        if (static_cast<QWindowStateChangeEvent*>(event)->oldState().testFlag(Qt::WindowMinimized) &&
            !watchedWindow_->isMinimized())
            windowDidDeminiaturize();
        break;
    // Some desktops (Wayland) never report the restore: the window coming back to the front stands for it.
    case QEvent::WindowActivate:
        windowDidDeminiaturize();
        break;
    default:
        break;
    }
    // The filter never consumes the event, so the window still handles it as usual.
    return QWidget::eventFilter(watched, event);
}

void MainSplitViewController::windowDidDeminiaturize()
{
    // Acts only while the isDisconnectedWhenWindowMinimized default is true.
    if (!services_.defaults.boolForKey(shell::defaultsKey::isDisconnectedWhenWindowMinimized))
        return;
    namespace ids = shell::storyboard;
    // The three right-panel kinds that show a single pen's settings or information. When one of
    // them is showing at the restore, it is replaced by the management panel; any other panel
    // stays as it is.
    static constexpr std::array<std::string_view, 3> penPanels{ids::penNameSettingVC, ids::passwordSettingVC,
                                                               ids::penInfoSVC};
    if (std::find(penPanels.begin(), penPanels.end(), rightPanel_->kind()) == penPanels.end())
        return;
    rightPanel_->install(kManagementPanel);
    // The flag is cleared only after the swap. With it cleared, later WindowActivate events, which
    // also reach here, leave the panel alone until the flag is set again.
    services_.defaults.set(shell::defaultsKey::isDisconnectedWhenWindowMinimized, false);
}

void MainSplitViewController::showAlert(std::string_view key)
{
    services_.alerts.showAlert(shell::localized(key));
}

void MainSplitViewController::playSound(pen::SoundEffect sound)
{
    shell::playSound(sound, services_.defaults, services_.sounds);
}

void MainSplitViewController::endSheets()
{
    shell::removeAllAttachedSheets();
}

void MainSplitViewController::removePassword(std::string_view account, std::string_view mac)
{
    services_.credentials.remove(shell::penPasswordKey(account, mac));
}

void MainSplitViewController::showManagementPanel()
{
    rightPanel_->install(kManagementPanel);
}

std::optional<std::string> MainSplitViewController::storedPassword(std::string_view account, std::string_view mac)
{
    return services_.credentials.read(shell::penPasswordKey(account, mac));
}

bool MainSplitViewController::hasWindow()
{
    // window() returns the widget itself when it has no top-level ancestor, so this is false while
    // the controller is not inside a window.
    return window() != this;
}

std::string MainSplitViewController::rightPanelKind()
{
    return rightPanel_->kind();
}

void MainSplitViewController::showSheetAlert(std::string_view key, int value)
{
    // The localized text for key is formatted with value and shown as a sheet over this window,
    // under the title Quorvel.
    services_.alerts.showSheetAlert(window(), QStringLiteral("Quorvel"),
                                    QString::fromStdString(platform::formatWithInteger(shell::localizedText(key), value)));
}

void MainSplitViewController::showUserNotification(std::string_view title, std::string_view subtitle,
                                                   std::string_view body, bool localizeBody)
{
    // Builds each QString from the view's data and explicit length, because a string_view need not
    // end in a null byte.
    const auto text = [](std::string_view utf8) { return QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); };
    // With localizeBody set, body is used as a localization key; otherwise it is shown as given.
    services_.alerts.showUserNotification(text(title), text(subtitle), localizeBody ? shell::localized(body) : text(body));
}

std::optional<std::string> MainSplitViewController::presentPasswordSheet(
    pen::PenConnectingType type, const std::shared_ptr<pen::PenTransport>& controller, SheetEnded ended)
{
    // When the factory's view is not a Sheet, this gives nullopt, presents nothing and never calls
    // ended.
    auto* sheet = qobject_cast<shell::Sheet*>(services_.views.makePasswordVC(controller, type));
    if (!sheet) {
        platform::trace("presentPasswordSheet: no password sheet... return");
        return std::nullopt;
    }
    const auto setup = shell::passwordSheetSetup(controller, type);
    // The MAC the connection is trying, or none when passwordSheetSetup gives nothing. The same
    // value is returned, and it is passed to ended with each response.
    const std::optional<std::string> mac = setup ? std::optional(setup->connectingTryMac) : std::nullopt;
    connect(sheet, &shell::Sheet::ended, this, [ended = std::move(ended), mac](shell::SheetResponse response) {
        using End = SheetEnd;
        switch (response) {
        case shell::SheetResponse::Continue: ended(End::Continue, mac); return;
        case shell::SheetResponse::Abort: ended(End::Abort, mac); return;
        case shell::SheetResponse::Stop: ended(End::Stop, mac); return;
        case shell::SheetResponse::Cancel: ended(End::Cancel, mac); return;
        // Any response other than the four listed maps to SheetEnd::other.
        default: ended(End::other, mac); return;
        }
    });
    sheet->present(window());
    return mac;
}

std::vector<WindowState> MainSplitViewController::windows()
{
    std::vector<WindowState> states;
    // One entry for each visible top-level window, in the order Qt lists them. Hidden windows and
    // windows without content are left out.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isWindow() || !window->isVisible())
            continue;
        QWidget* content = contentOf(window);
        if (!content)
            continue;
        WindowState state;
        // A minimised window is never reported as key, even while Qt still counts it as the active
        // one.
        state.isKey = window->isActiveWindow() && !window->isMinimized();
        // Only main views report their right panel's kind. The player is recognised by its factory
        // identifier.
        if (auto* mainView = qobject_cast<MainSplitViewController*>(content)) {
            state.content = WindowState::Content::mainView;
            state.rightPanel = mainView->rightPanel().kind();
        } else if (shell::StoryboardFactory::identifierOf(content) == shell::storyboard::playerVC) {
            state.content = WindowState::Content::player;
        } else {
            state.content = WindowState::Content::other;
        }
        states.push_back(std::move(state));
    }
    return states;
}

} // namespace quorvel::app
