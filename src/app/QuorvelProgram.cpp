#include "app/QuorvelProgram.h"

#include "account/AccountPopUpButton.h"
#include "account/AccountViews.h"
#include "account/SignOut.h"
#include "account/BrowserHelper.h"
#include "account/LoginRouting.h"
#include "account/VersionGate.h"
#include "account/ZorLoginManager.h"
#include "app/AppDelegate.h"
#include "app/LoginItem.h"
#include "app/ProgramMainView.h"
#include "app/SingleInstance.h"
#include "app/SystemTrayStatusItem.h"
#include "bridge/ExtensionHelper.h"
#include "bridge/LiveStrokeHandler.h"
#include "bridge/PlayerWindowOpener.h"
#include "bridge/QtAudioBackend.h"
#include "pen/ble/CentralHelper.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/QtScheduler.h"
#include "platform/ServiceConfiguration.h"
#include "platform/UserDefaults.h"
#include "recorder/ZorStorageManager.h"
#include "recorder/import/SaveStep.h"
#include "recorder/media/M4aExporter.h"
#include "recorder/media/MediaRecordingDuration.h"
#include "recorder/panel/DeviceDataFolders.h"
#include "recorder/panel/FirmwareDownloads.h"
#include "recorder/panel/TavoInfoViewController.h"
#include "recorder/panel/VolumeEjector.h"
#include "recorder/sheet/DataTransferDialog.h"
#include "shell/CredentialStore.h"
#include "shell/DesktopOpener.h"
#include "shell/DisconnectAll.h"
#include "shell/Localization.h"
#include "shell/NamesAndKeys.h"
#include "shell/Settings.h"
#include "shell/ShellServices.h"
#include "shell/VolumeWatcher.h"
#include "store/QuorvelDatabase.h"
#include "store/RegisteredPens.h"
#include "store/files/BookmarkManager.h"
#include "store/notebooks/NoteDataTaskHelper.h"
#include "views/PenInfoSplitViewController.h"
#include "views/QuickAccessPenTable.h"
#include "views/PenOfflineDataTransferViewController.h"
#include "views/QuickAccessBoxes.h"
#include "views/TavoAccess.h"
#include "sync/SynchronizeURLSessionTaskHelper.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QStandardPaths>

namespace quorvel::app {
namespace {

LaunchServices programServices(shell::DesktopOpener& opener, const store::BookmarkManager& bookmarks)
{
    LaunchServices services;
    services.defaults = platform::UserDefaults::standard();
    services.centralHelper = [] { return &pen::ble::CentralHelper::shared(); };
    services.registerDefaultSettings = [defaults = services.defaults] { shell::registerDefaultSettings(*defaults); };
    services.configureDatabase = [] { return store::configureDatabase(); };
    services.uiLanguages = [] { return QLocale::system().uiLanguages(); };
    services.setLanguage = [](const std::string& code) { shell::setLanguage(code); };
    services.loadBookmarks = [&bookmarks] { bookmarks.loadBookmarks(); };
    services.setAllPenDisconnected = [] { store::setAllPenDisconnected(); };
    services.refreshNoteDataDaily = [] { store::NoteDataTaskHelper::shared().refreshNoteDataIfNeeded(); };
    services.statusItem = std::make_unique<SystemTrayStatusItem>();
    services.opener = &opener;
    return services;
}

// The quit path, for the services that end the program themselves.
void terminateProgram()
{
    if (shell::ApplicationDelegate* delegate = shell::applicationDelegate())
        delegate->terminate();
}

// The window's content through the delegate's one window.
void route(void (*show)(shell::ZorWindowController&, const account::LeavingContent&))
{
    if (shell::ApplicationDelegate* delegate = shell::applicationDelegate())
        show(delegate->zorWindowController(), &leaveMainView);
}

} // namespace

int runQuorvel(int argc, char* argv[], const ProgramHooks& hooks)
{
    QApplication application(argc, argv);
    // Windows come and go (the about pane, the agreement); only the quit path ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setDesktopFileName(QStringLiteral("quorvel"));

    // Before the database, the radio or a window: a later start only hands its request over.
    SingleInstance instance;
    if (instance.claim() == SingleInstance::Role::secondary) {
        if (hooks.handingOver)
            hooks.handingOver();
        const InstanceRequest request = requestFromArguments(application.arguments());
        return SingleInstance::forward(SingleInstance::defaultFolder(), request) ? 0 : 1;
    }

    shell::installShellServices();
    shell::QtDesktopOpener opener;
    // The recording device's volumes and the user's consent to read them, for the launch and the panels.
    store::BookmarkManager bookmarks(recorder::ZorStorageManager::shared());
    platform::QtScheduler scheduler;
    // The program's one access manager on the main thread, for every request to the maker's services.
    QNetworkAccessManager network;
    const platform::ServiceConfiguration& configuration = platform::ServiceConfiguration::shared();
    // The synchronisation engine, for the main view's tick and handle, the settings pane and sign-out;
    // the media library reads the recordings' running times for their metadata.
    recorder::MediaRecordingDuration recordingDurations;
    sync::SynchronizeURLSessionTaskHelper synchronizer({network, configuration, scheduler,
                                                        platform::SystemClock::shared(),
                                                        account::GoogleLoginDataFunction::shared(),
                                                        &terminateProgram,
                                                        {}, &recordingDurations});
    sync::SynchronizeURLSessionTaskHelper::setShared(&synchronizer);
    // The device import sheet's services; while it imports, the engine holds its runs off.
    recorder::M4aExporter exporter;
    recorder::DatabaseStrokeWriter strokeWriter;
    recorder::registerDataTransferMaker({synchronizer.isTavoDataProcessing, exporter, scheduler, strokeWriter,
                                         platform::cacheDirectory(), store::systemMountedVolumes});
    // The audio player plays through QtMultimedia, its display timer on the main thread; one opener
    // keeps it to one window for every quick-access panel's taps.
    bridge::QtAudioBackend audioBackend;
    bridge::registerPlayerVC({audioBackend, scheduler, platform::NotificationCenter::defaultCenter()});
    const auto playerOpener = std::make_shared<bridge::PlayerWindowOpener>();
    bridge::DatabaseLiveStrokeStore strokeStore;
    LaunchServices services = programServices(opener, bookmarks);

    views::registerPenOfflineDataTransferMaker(views::storeOfflineDataTransferServices(&network));
    account::BrowserHelper browser(opener, *services.defaults, configuration.text("chromeDownloadPage"));
    account::ZorLoginManager loginManager({network, configuration, account::GoogleLoginDataFunction::shared(),
                                           platform::SystemClock::shared(),
                                           [&browser](const QUrl& page) { browser.openSocialLogin(page); },
                                           [] { route(account::showMainSplitView); },
                                           [] { route(account::showLoginView); }});
    account::registerAccountViews(loginManager, opener, *services.defaults);
    views::registerPenInfoMaker({platform::NotificationCenter::defaultCenter(), *services.defaults, scheduler,
                                 *pen::ZorPenHelper::shared(), *shell::CredentialStore::standard(), &network,
                                 configuration.firmwareUpdateBaseURLString()});
    const account::SignOutServices signOut{[] { pen::ble::CentralHelper::shared().stopScan(); },
                                           [](std::string_view account) { shell::DisconnectAllPen(account); },
                                           [] { shell::DisconnectAllHID(); },
                                           [] { bridge::closeAllPlayerWindows(); },
                                           account::GoogleLoginDataFunction::shared(),
                                           synchronizer,
                                           loginManager};
    // A sign-in the account service refused is mended only by a new one; the strokes stay for it.
    const auto signInAgain = [signOut] {
        account::logout(account::GoogleLoginDataFunction::shared().lastLoginAccount().value_or(std::string(shell::Guest)),
                        signOut);
    };
    // The start-up gates: the version check that ends the launch's first part, the terms of use, and
    // the notice of the main view.
    account::VersionControlHelper versionControl(
        {network, configuration, *services.defaults,
         QStandardPaths::writableLocation(QStandardPaths::DownloadLocation).toStdString()});
    account::VersionGate versionGate({versionControl, opener,
                                      [](const shell::StatusMenu& menu) {
                                          if (shell::ApplicationDelegate* delegate = shell::applicationDelegate())
                                              delegate->setStatusBarMenu(menu);
                                      },
                                      [] {
                                          const shell::ApplicationDelegate* delegate = shell::applicationDelegate();
                                          return delegate ? delegate->statusItemGeometry() : QRect();
                                      }});
    account::registerStartUpGateViews({{network, configuration, *services.defaults},
                                       [] {
                                           if (shell::ApplicationDelegate* delegate = shell::applicationDelegate())
                                               delegate->checkTermsOfUseAgreement();
                                       },
                                       &terminateProgram});
    // The recording device's mounts as they come and go, for every quick-access panel, and what its
    // boxes ask of the device and the user's consent.
    const std::unique_ptr<shell::VolumeWatcher> volumes = shell::makeSystemVolumeWatcher(scheduler);
    // The recording device's panel. Its firmware downloads, wipes and ejects belong to the program: each
    // ends, and tells the user, when the panel that started it is gone.
    recorder::FirmwareDownloads firmwareDownloads(network);
    recorder::DeviceDataFolders deviceFolders;
    recorder::VolumeEjector ejector(QDBusConnection::systemBus());
    recorder::registerTavoInfoMaker({*services.defaults,
                                     platform::NotificationCenter::defaultCenter(),
                                     recorder::ZorStorageManager::shared(),
                                     store::systemMountedVolumes,
                                     *volumes,
                                     deviceFolders,
                                     [&bookmarks] { bookmarks.loadBookmarks(); },
                                     [&ejector](const std::filesystem::path& root) { ejector.eject(root); },
                                     network,
                                     configuration.firmwareInfoURLStringForRelease(),
                                     configuration.firmwareUpdateBaseURLString(),
                                     firmwareDownloads});
    const views::StoreTavoAccess tavoAccess(recorder::ZorStorageManager::shared(), bookmarks);
    const views::QuickAccessServices quickAccess{platform::NotificationCenter::defaultCenter(),
                                                 *services.defaults,
                                                 scheduler,
                                                 *pen::ZorPenHelper::shared(),
                                                 recorder::ZorStorageManager::shared(),
                                                 *volumes,
                                                 bridge::ExtensionHelper::shared(),
                                                 nullptr,
                                                 [](views::QuickAccessSplitViewController& panel) {
                                                     return std::make_unique<views::QuickAccessPenTable>(
                                                         panel, *pen::ZorPenHelper::shared());
                                                 },
                                                 views::makeQuickAccessBoxes({tavoAccess, bookmarks, opener}),
                                                 [&synchronizer] { return synchronizer.isSignInNeeded(); },
                                                 signInAgain};
    installMainViewServices(
        {[signOut](const std::string& account) { return new account::AccountPopUpButton(signOut, account); },
         // Each panel's strokes in the making live and die with it.
         quickAccessPanelMaker(quickAccess, [&strokeStore, playerOpener] {
             return std::make_shared<bridge::LiveStrokeHandler>(bridge::LiveStrokeHandler::Services{
                 platform::SystemClock::shared(), strokeStore, playerOpener,
                 [] { return pen::ZorPenHelper::shared()->isCalibrationMode(); }});
         }),
         [&versionControl](std::function<void(std::string)> done) { versionControl.getNoticeMessage(std::move(done)); }});
    const LoginItem loginItem;
    installSettingPane(opener, loginItem, bookmarks, signInAgain);
    services.loginManager = &loginManager;
    services.versionCheck = &versionGate;
    if (hooks.adjustServices)
        hooks.adjustServices(services);

    AppDelegate delegate(std::move(services));
    shell::setApplicationDelegate(&delegate);
    delegate.quitPath().watchTerminationSignals();
    instance.setRequestHandler([&delegate](const InstanceRequest& request) { delegate.handleInstanceRequest(request); });
    delegate.applicationDidFinishLaunching(application.arguments());
    if (hooks.delegateReady)
        hooks.delegateReady(delegate);
    const int status = application.exec();
    // A player still open stops its timer while the scheduler is there.
    bridge::closeAllPlayerWindows();
    return status;
}

} // namespace quorvel::app
