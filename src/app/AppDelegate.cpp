/*
 * Runs the launch in a fixed order. The constructor wires the quit path, the window's quit
 * handler, the logout hook and the language filter, and applicationDidFinishLaunching only queues
 * startApplication for the event loop's first turn. startApplication opens the database (quitting
 * with code 1 if that fails), resets the synchronize flags, picks the language, sets up the status
 * item, loads bookmarks and credentials, and starts the version check. After the check, the terms
 * check waits for the credentials, then either shows the agreement window or routes to the login
 * or main view. Instance requests that arrive before launched_ is set are held and replayed at the
 * end of startApplication.
 */
#include "app/AppDelegate.h"

#include "account/GoogleLoginDataFunction.h"
#include "app/LaunchRules.h"
#include "app/UrlScheme.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/window/Alerts.h"
#include "shell/window/CloseButton.h"
#include "shell/AppLanguage.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/Localization.h"
#include "shell/NamesAndKeys.h"
#include "shell/Settings.h"
#include "shell/window/StoryboardFactory.h"
#include "shell/controls/Theme.h"

#include <QAction>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QTimer>

namespace quorvel::app {

AppDelegate::AppDelegate(LaunchServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), window_(std::make_unique<shell::ZorWindowController>())
{
    // The helper is taken only when a factory is supplied; otherwise centralHelper_ stays null.
    if (services_.centralHelper)
        centralHelper_ = services_.centralHelper();
    // The quit path's steps mark the pens disconnected and close delivered notifications, then
    // services_.exit ends the process; parented to this, it lives as long as the delegate.
    quitPath_ = new QuitPath({[this] { markPensDisconnected(); },
                              [this] {
                                  if (services_.alerts)
                                      services_.alerts->closeDeliveredNotifications();
                              }},
                             services_.exit, this);
    // A quit asked for by the window goes through terminate, so it takes the same quit path with
    // code 0.
    window_->setQuitHandler([this] { terminate(); });
    // Logging out ends the session's programs: the pens are marked as the quit would.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        connect(gui, &QGuiApplication::commitDataRequest, this, [this] { markPensDisconnected(); });
    // The filter on the application object is how LanguageChange reaches retranslate (see
    // eventFilter).
    QCoreApplication::instance()->installEventFilter(this);
    makeApplicationMenu();
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching(const QStringList& arguments)
{
    // A link of the program's scheme among the arguments becomes an open request, replayed only
    // after the launch steps have run.
    if (const std::optional<QUrl> url = quorvelURLArgument(arguments))
        pendingRequests_.push_back({InstanceRequest::Kind::open, QString::fromLatin1(url->toEncoded())});
    // With a zero timer, startApplication runs once the event loop turns, not inside this call.
    QTimer::singleShot(0, this, &AppDelegate::startApplication);
}

void AppDelegate::startApplication()
{
    // A quit that started before the queued launch ran (for example a logout's commit request)
    // skips the whole launch.
    if (quitPath_->isQuitting())
        return;
    if (services_.registerDefaultSettings)
        services_.registerDefaultSettings();

    // configureDatabase answers a failure text, or nothing on success. Here databaseReady_ is
    // still false, so markPensDisconnected during this quit leaves the database untouched.
    if (const std::optional<std::string> failure = services_.configureDatabase()) {
        platform::trace("Database cannot be opened:", *failure);
        if (services_.alerts)
            services_.alerts->showAlert(shell::localized("Dialog_databaseOpenFailed") + QStringLiteral("\n\n") +
                                        QString::fromStdString(*failure));
        quitPath_->quit(1);
        return;
    }
    databaseReady_ = true;

    // Every launch starts with terminateAfterSynchronize false, state "none" and no observing,
    // written out at once.
    resetSynchronizeFlags();
    setDefaultLanguage();
    makeStatusItem();
    // The window shows once it has a view (the login or the main view): an empty window behind the
    // terms or the update alert would be a window with nothing to do.
    services_.loadBookmarks();
    services_.setAllPenDisconnected();
    // The flag passed to the callback is ignored: the waiting steps run whether or not the load
    // succeeded. The QPointer drops the callback if the delegate is already gone.
    services_.credentials->load([this, alive = QPointer<AppDelegate>(this)](bool) {
        if (!alive)
            return;
        credentialsLoaded_ = true;
        // The list is swapped out before it runs; steps queued later run at once because
        // credentialsLoaded_ is already true.
        for (auto& then : std::exchange(afterCredentials_, {}))
            then();
    });
    startVersionCheck();

    // Set only after the launch steps, so requests that arrive during them are held. The held list
    // is swapped out before the replay.
    launched_ = true;
    for (const InstanceRequest& request : std::exchange(pendingRequests_, {}))
        handleInstanceRequest(request);
}

void AppDelegate::resetSynchronizeFlags()
{
    platform::UserDefaults& defaults = *services_.defaults;
    defaults.set(shell::defaultsKey::terminateAfterSynchronize, false);
    defaults.set(shell::defaultsKey::inkServerSynchronizeState, std::string("none"));
    defaults.set(shell::defaultsKey::isInkServerSynchronizeStateObserving, false);
    defaults.synchronize();
}

void AppDelegate::setDefaultLanguage()
{
    services_.setLanguage(shell::chooseLaunchLanguage(*services_.defaults, services_.uiLanguages()));
    retranslate();
}

void AppDelegate::makeStatusItem()
{
    // hasTray_ also guards every later use of statusItem, which is never touched without a tray.
    hasTray_ = services_.statusItem && services_.statusItem->isAvailable();
    if (!hasTray_) {
        // Without a tray the window is the program: closing it quits.
        platform::trace("No system tray: Quorvel runs with its window alone");
        window_->setCloseRule([] { return shell::ZorWindowController::CloseAction::quit; });
        return;
    }
    // With a tray the setting decides whatever the window shows: minimise, or quit.
    window_->setCloseRule([defaults = services_.defaults] { return shell::closeButtonAction(*defaults); });
    // Status menu choices arrive through handleStatusMenuAction.
    services_.statusItem->onAction = [this](shell::StatusMenuAction action) { handleStatusMenuAction(action); };
    services_.statusItem->show(shell::Theme::icon("ic_statusbar").value_or(QIcon()));
    // The login menu from the start, so the program can be quit before any view is chosen.
    makeLoginStatusBarMenu();
}

void AppDelegate::startVersionCheck()
{
    // Without a version check service the launch goes on at once.
    if (!services_.versionCheck) {
        continueLaunchAfterVersionCheck();
        return;
    }
    // On stopLaunch the program keeps running with no view shown; on quit it goes through the
    // normal quit path.
    services_.versionCheck->checkAtLaunch([this](shell::VersionCheckOutcome outcome) {
        switch (outcome) {
        case shell::VersionCheckOutcome::continueLaunch:
            continueLaunchAfterVersionCheck();
            return;
        case shell::VersionCheckOutcome::stopLaunch:
            platform::trace("Launch stops after the new version's download");
            return;
        case shell::VersionCheckOutcome::quit:
            terminate();
            return;
        }
    });
}

void AppDelegate::continueLaunchAfterVersionCheck()
{
    // Queued, and checked again for a quit, since a quit may begin between the check's answer and
    // this turn.
    QTimer::singleShot(0, this, [this] {
        if (quitPath_->isQuitting())
            return;
        services_.refreshNoteDataDaily();
        whenCredentialsLoaded([this] { checkTermsOfUseAgreement(); });
    });
}

void AppDelegate::whenCredentialsLoaded(std::function<void()> then)
{
    // An empty function is dropped rather than queued or called.
    if (!then)
        return;
    if (credentialsLoaded_)
        then();
    else
        afterCredentials_.push_back(std::move(then));
}

void AppDelegate::checkTermsOfUseAgreement()
{
    if (quitPath_->isQuitting())
        return;
    updateUserIdMenuItem();
    // Once the terms are agreed, the first window follows directly; otherwise the agreement view
    // must come first.
    if (services_.defaults->boolForKey(shell::defaultsKey::isUserAgreedTermsOfUse)) {
        routeToFirstWindow();
        return;
    }
    QWidget* agreement = services_.views ? services_.views->makeUserAgreementVC() : nullptr;
    // With no views factory or no view, nothing is shown and the window stays empty.
    if (!agreement)
        return;
    // A window of its own, with the title bar it chose, that goes with the main window.
    agreement->setParent(window_.get(), agreement->windowFlags() | Qt::Window);
    // agreementWindow_ is a QPointer, so it turns null once the closed agreement window is
    // deleted.
    agreement->setAttribute(Qt::WA_DeleteOnClose);
    agreementWindow_ = agreement;
    agreement->show();
    agreement->raise();
    agreement->activateWindow();
}

void AppDelegate::updateUserIdMenuItem()
{
    const std::optional<QString> title =
        userIdMenuTitle(services_.defaults->stringForKey(shell::defaultsKey::userIdFromAgreementServer));
    // The label changes only when userIdMenuTitle gives a title for the stored id and the action
    // still exists.
    if (title && applicationMenuUserID_)
        applicationMenuUserID_->setText(*title);
}

void AppDelegate::routeToFirstWindow()
{
    if (!services_.loginManager) {
        platform::trace("No login manager: the window stays empty");
        return;
    }
    const std::string account = shell::lastLoginAccountOrGuest(*services_.defaults);
    // Whether the stored Google login entry for the account can be read from the defaults and
    // credentials.
    const bool entryReadable =
        account::GoogleLoginDataFunction(services_.defaults, services_.credentials)
            .getUserGoogleAccountData()
            .has_value();
    // The main view is chosen only when routesToMainView accepts the account together with a
    // readable entry.
    if (routesToMainView(account, entryReadable)) {
        services_.loginManager->showMainSplitViewController();
        return;
    }
    // Asked again as if the entry were readable, only to trace why an account bound for the main
    // view gets the login view instead.
    if (routesToMainView(account, true))
        platform::trace("The signed-in account's login entry cannot be read: the login view asks for a new sign-in");
    services_.loginManager->showLoginViewController();
}

} // namespace quorvel::app
