// The application delegate's answers to the user and to other starts: status menus and their items,
// the application menu, links of the URL scheme, and the quit.
#include "app/AboutViewController.h"
#include "app/AppDelegate.h"
#include "app/UrlScheme.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Trace.h"
#include "shell/Localization.h"
#include "shell/NamesAndKeys.h"
#include "shell/window/Sheet.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QUrl>

namespace quorvel::app {

// The user id action is a disabled label. The notebook pages and about actions start with no text,
// which retranslate fills in during launch (through setDefaultLanguage) and on each
// LanguageChange.
void AppDelegate::makeApplicationMenu()
{
    QMenu* menu = window_->menuBar()->addMenu(QStringLiteral("Quorvel"));
    menu->setObjectName(QStringLiteral("applicationMenu"));
    // Placeholder title, replaced by updateUserIdMenuItem once a stored user id gives a title.
    applicationMenuUserID_ = menu->addAction(QStringLiteral("Not Authorized User"));
    applicationMenuUserID_->setObjectName(QStringLiteral("userIdAction"));
    applicationMenuUserID_->setEnabled(false);
    menu->addSeparator();
    notebookPagesItem_ = menu->addAction(QString());
    notebookPagesItem_->setObjectName(QStringLiteral("notebookPagesAction"));
    connect(notebookPagesItem_, &QAction::triggered, this, &AppDelegate::openNotebookPages);
    aboutItem_ = menu->addAction(QString());
    aboutItem_->setObjectName(QStringLiteral("aboutAction"));
    connect(aboutItem_, &QAction::triggered, this, &AppDelegate::openAboutWindow);
}

void AppDelegate::retranslate()
{
    // The actions are held by QPointer, so one that has been deleted is skipped.
    if (aboutItem_)
        aboutItem_->setText(shell::localized("Menu_About"));
    if (notebookPagesItem_)
        notebookPagesItem_->setText(shell::localized("StatusBar_NotebookPages"));
}

bool AppDelegate::eventFilter(QObject* watched, QEvent* event)
{
    // Only the application object's LanguageChange retranslates; the base result is returned, so
    // no event is ever consumed here.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
        retranslate();
    return QObject::eventFilter(watched, event);
}

void AppDelegate::makeLoginStatusBarMenu()
{
    setStatusBarMenu(shell::loginStatusMenu());
}

void AppDelegate::makeStatusBarMenu()
{
    setStatusBarMenu(shell::mainStatusMenu());
}

void AppDelegate::setStatusBarMenu(const shell::StatusMenu& menu)
{
    // Without a tray, the menu calls do nothing.
    if (hasTray_)
        services_.statusItem->setMenu(menu);
}

QRect AppDelegate::statusItemGeometry() const
{
    // An empty QRect when there is no tray.
    return hasTray_ ? services_.statusItem->geometry() : QRect();
}

void AppDelegate::handleStatusMenuAction(shell::StatusMenuAction action)
{
    switch (action) {
    case shell::StatusMenuAction::separator:
    case shell::StatusMenuAction::none:
        return;
    case shell::StatusMenuAction::openQuorvelWindow:
        openQuorvelWindow();
        return;
    case shell::StatusMenuAction::openSettingWindow:
        openSettingWindow();
        return;
    case shell::StatusMenuAction::openNotebookPages:
        openNotebookPages();
        return;
    // appTerminate clears the attached sheets and quits on a later turn; terminate quits at once.
    case shell::StatusMenuAction::appTerminate:
        appTerminate();
        return;
    case shell::StatusMenuAction::terminate:
        terminate();
        return;
    }
}

void AppDelegate::openQuorvelWindow()
{
    // Until a view is in it, the window stays hidden and the terms stand alone.
    if (window_->content())
        window_->showAndActivate();
    // The terms come first while they wait for an answer.
    if (agreementWindow_) {
        agreementWindow_->show();
        agreementWindow_->raise();
        agreementWindow_->activateWindow();
    }
}

void AppDelegate::openSettingWindow()
{
    // The window is shown before the notification is posted, so the settings menu opens in a
    // visible window.
    openQuorvelWindow();
    if (services_.notifications)
        services_.notifications->post(shell::notification::openSettingMenu);
}

void AppDelegate::openNotebookPages()
{
    if (services_.openNotebookPages)
        services_.openNotebookPages();
}

void AppDelegate::appTerminate()
{
    shell::removeAllAttachedSheets();
    // Queued behind the sheets' ending, so each sheet's presenter hears its Stop before the quit.
    platform::postToMain([alive = QPointer<AppDelegate>(this)] {
        if (alive)
            alive->terminate();
    });
}

void AppDelegate::terminate()
{
    quitPath_->quit(0);
}

void AppDelegate::markPensDisconnected()
{
    // Without a configured database there is nothing to mark, and the file stays as it was.
    if (databaseReady_)
        services_.setAllPenDisconnected();
}

void AppDelegate::openAboutWindow()
{
    // Only one about window at a time: an open one is raised again. Deleted on close, the QPointer
    // turns null and the next call makes a new one.
    if (!aboutWindow_) {
        auto* about =
            new AboutViewController(*services_.opener, AboutViewController::programVersion(), window_.get());
        about->setAttribute(Qt::WA_DeleteOnClose);
        aboutWindow_ = about;
    }
    aboutWindow_->show();
    aboutWindow_->raise();
    aboutWindow_->activateWindow();
}

void AppDelegate::handleInstanceRequest(const InstanceRequest& request)
{
    // Held until the launch has run; dropped once a quit has begun.
    if (!launched_) {
        pendingRequests_.push_back(request);
        return;
    }
    if (quitPath_->isQuitting())
        return;
    // Every request brings the window forward; only an open request carries a link, and that link
    // is parsed strictly.
    openQuorvelWindow();
    if (request.kind == InstanceRequest::Kind::open)
        manageURL(QUrl::fromEncoded(request.url.toLatin1(), QUrl::StrictMode));
}

void AppDelegate::manageURL(const QUrl& url)
{
    // The link carries the login's code: no trace may show its query.
    const std::optional<AuthorizeRequest> authorize = authorizeRequest(url);
    // None of the traces include the URL, so the code never reaches the log.
    if (!authorize) {
        platform::trace("GetURL: no code, the program is only activated");
        return;
    }
    if (!services_.loginManager) {
        platform::trace("GetURL: no login manager to take the code");
        return;
    }
    platform::trace("GetURL: the code goes to the login manager");
    // The code, state and host all come from authorizeRequest's parse of the link.
    services_.loginManager->getAuthorizeToken(authorize->code, authorize->state, authorize->host);
}

} // namespace quorvel::app
