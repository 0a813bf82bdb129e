#include "app/QuorvelProgram.h"

#include "account/AccountPopUpButton.h"
#include "account/AccountViews.h"
#include "account/SignOut.h"
#include "account/BrowserHelper.h"
#include "account/LoginRouting.h"
#include "account/VersionGate.h"
#include "account/ZorLoginManager.h"
#include "account/web/LoginWebSheet.h"
#include "account/web/WebViewPlugin.h"
#include "app/AppDelegate.h"
#include "app/DongleWatcher.h"
#include "app/LoginItem.h"
#include "app/PenFirmwareCatalog.h"
#include "app/ProgramMainView.h"
#include "app/SingleInstance.h"
#include "app/StorePenRecords.h"
#include "app/SystemTrayStatusItem.h"
#include "bridge/CanvasWindowOpener.h"
#include "bridge/ExtensionHelper.h"
#include "bridge/LiveStrokeHandler.h"
#include "bridge/PdfPlugin.h"
#include "bridge/PlayerWindowOpener.h"
#include "bridge/PluginAudioBackend.h"
#include "pen/ble/CentralHelper.h"
#include "pen/ble/QtBluetoothCentral.h"
#include "pen/dongle/USBObserver.h"
#include "pen/hub/OfflineDataHelper.h"
#include "pen/hub/PenProfileHelper.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/NotificationCenter.h"
#include "platform/Paths.h"
#include "platform/QtScheduler.h"
#include "platform/ServiceConfiguration.h"
#include "platform/UserDefaults.h"
#include "recorder/ZorStorageManager.h"
#include "recorder/import/SaveStep.h"
#include "recorder/media/MediaPlugin.h"
#include "recorder/panel/DeviceDataFolders.h"
#include "recorder/panel/FirmwareDownloads.h"
#include "recorder/panel/TavoInfoViewController.h"
#include "recorder/panel/VolumeEjector.h"
#include "recorder/sheet/DataTransferDialog.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/desktop/DesktopNotifications.h"
#include "shell/desktop/DesktopOpener.h"
#include "shell/desktop/Sounds.h"
#include "shell/DisconnectAll.h"
#include "shell/Localization.h"
#include "shell/NamesAndKeys.h"
#include "shell/Settings.h"
#include "shell/ShellPenHub.h"
#include "shell/ShellServices.h"
#include "shell/controls/DeferredIconStyle.h"
#include "shell/desktop/VolumeWatcher.h"
#include "shell/window/QtAlerts.h"
#include "shell/window/StoryboardFactory.h"
#include "store/PenNamesInStore.h"
#include "store/QuorvelDatabase.h"
#include "store/RegisteredPens.h"
#include "store/files/BookmarkManager.h"
#include "store/notebooks/NoteDataTaskHelper.h"
#include "views/peninfo/PenInfoSplitViewController.h"
#include "views/quickaccess/QuickAccessPenTable.h"
#include "views/offline/PenOfflineDataTransferViewController.h"
#include "views/quickaccess/QuickAccessBoxes.h"
#include "views/quickaccess/TavoAccess.h"
#include "sync/SynchronizeURLSessionTaskHelper.h"

#include <QApplication>
#include <QDBusConnection>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QStandardPaths>

#include <optional>

namespace quorvel::app {
namespace {

std::shared_ptr<shell::Alerts> programAlerts(const ProgramHooks& hooks)
{
    if (hooks.makeAlerts)
        return hooks.makeAlerts();
    return std::make_shared<shell::QtAlerts>(std::make_shared<shell::DesktopNotifications>());
}

std::shared_ptr<pen::ble::CentralHelper> startedCentral(const std::shared_ptr<pen::ble::QtBluetoothCentral>& radio,
                                                        platform::Scheduler& scheduler, const platform::Clock& clock,
                                                        platform::NotificationCenter& notifications)
{
    // The application's version stands where the pen expects the program's version text.
    auto central = pen::ble::CentralHelper::make(radio, scheduler, QCoreApplication::applicationVersion().toStdString(),
                                                 &clock, &notifications);
    radio->start();
    return central;
}

} // namespace

// The whole program, put together once: every service is a member, made in the order it starts and
// handed to whoever uses it; the members stop in the reverse order, the delegate and its windows first.
class QuorvelProgram {
public:
    explicit QuorvelProgram(const ProgramHooks& hooks);
    ~QuorvelProgram();
    QuorvelProgram(const QuorvelProgram&) = delete;
    QuorvelProgram& operator=(const QuorvelProgram&) = delete;

    AppDelegate& delegate() { return *delegate_; }

private:
    // The services are made before the delegate: what they ask of it waits until it is there.
    // The quit path, for the services that end the program themselves.
    void terminate()
    {
        if (delegate_)
            delegate_->terminate();
    }
    // The window's content through the delegate's one window.
    void route(void (*show)(shell::ZorWindowController&, const shell::StoryboardFactory&,
                            const account::LeavingContent&))
    {
        if (delegate_)
            show(delegate_->zorWindowController(), views_, &leaveMainView);
    }

    LaunchServices launchServices();
    // The view factory's makers, over the members.
    void registerViews();
    store::NoteDataTaskHelper& noteData();

    // The shell's set-up, first of all: names, main-thread dispatch, the settings file (these user
    // defaults) and sounds.
    const std::shared_ptr<platform::UserDefaults> defaults_ = shell::installShellServices();
    // The one set of alerts and desktop notifications, handed to every part that tells the user something.
    const std::shared_ptr<shell::Alerts> alerts_;
    // The one sound output: a new sound stops the one before.
    const std::shared_ptr<shell::SoundOutput> sounds_ = shell::makeMediaSoundOutput();
    // The main thread's one scheduler and the one access manager for every request to the maker's services.
    platform::QtScheduler scheduler_;
    const platform::SystemClock clock_;
    // The program's one notification centre, handed to every poster and observer.
    platform::NotificationCenter notifications_;
    QNetworkAccessManager network_;
    const platform::ServiceConfiguration configuration_ = platform::ServiceConfiguration::load();
    // The signed-in account's stored entries and token.
    // Loaded by the launch, at its place in the launch order.
    const std::shared_ptr<shell::CredentialStore> credentials_ = shell::CredentialStore::makeForSession();
    const account::GoogleLoginDataFunction loginData_{defaults_, credentials_};
    // The Bluetooth radio and the pens' central over it.
    const std::shared_ptr<pen::ble::QtBluetoothCentral> radio_ = std::make_shared<pen::ble::QtBluetoothCentral>();
    const std::shared_ptr<pen::ble::CentralHelper> central_ = startedCentral(radio_, scheduler_, clock_, notifications_);
    // The pen hub; its profile helper keeps each pen's name in the store's registered pens too.
    const std::shared_ptr<pen::ZorPenHelper> hub_ = std::make_shared<pen::ZorPenHelper>(
        std::make_shared<shell::ShellPenHub>(defaults_, *alerts_, sounds_),
        std::make_shared<pen::PenProfileHelper>(std::make_shared<store::PenNamesInStore>(), defaults_, &notifications_),
        defaults_, &notifications_);
    // The stored note and page lists the management panel's test request collects.
    const std::shared_ptr<pen::OfflineDataHelper> offlineData_ = std::make_shared<pen::OfflineDataHelper>(hub_);
    StorePenRecords penRecords_;
    // The USB pen dongles from the start: each one's pen is kept by the hub like a Bluetooth pen. The
    // observer goes first at the end, so that no late report reaches the watcher.
    const std::shared_ptr<DongleWatcher> dongles_ = std::make_shared<DongleWatcher>(
        programDongleServices(*hub_, scheduler_, QCoreApplication::applicationVersion().toStdString(), penRecords_,
                              *defaults_, notifications_, *alerts_, &clock_));
    const std::unique_ptr<pen::dongle::USBObserver> usbObserver_ =
        std::make_unique<pen::dongle::USBObserver>(dongles_, scheduler_);
    // The recording device's volumes and the user's consent to read them.
    recorder::ZorStorageManager storage_{store::systemMountedVolumes};
    shell::QtDesktopOpener opener_{scheduler_};
    store::BookmarkManager bookmarks_{storage_};
    // The notebook list's daily refresh; made on its first use (its archive queue is a thread).
    std::optional<store::NoteDataTaskHelper> noteData_;
    // The notebook canvas's window; its page view comes from the PDF plugin, opened with the first
    // canvas, so that the start loads none of QtPdf.
    bridge::PdfPlugin pdf_;
    bridge::CanvasWindowOpener canvasWindows_{[this] { return bridge::CanvasServices{*defaults_, noteData(), {}, &pdf_}; }};
    // The media plugin converts the device's recordings and reads their running times; opened on first
    // use, so that the start loads none of FFmpeg.
    recorder::MediaPlugin media_;
    // The synchronisation engine, for the main view's tick and handle, the settings pane and sign-out;
    // the media plugin reads the recordings' running times for their metadata.
    sync::SynchronizeURLSessionTaskHelper synchronizer_{{network_, configuration_, scheduler_,
                                                         clock_,
                                                         notifications_,
                                                         defaults_,
                                                         loginData_,
                                                         [this] { terminate(); },
                                                         {}, &media_}};
    // The device imports' services; while one imports, the engine holds its runs off.
    recorder::DatabaseStrokeWriter strokeWriter_;
    // The audio player plays through QtMultimedia in the audio plugin, opened with the first recording
    // played; its display timer on the main thread; one opener keeps it to one window for every
    // quick-access panel's taps.
    bridge::PluginAudioBackend audioBackend_;
    const std::shared_ptr<bridge::PlayerWindowOpener> playerOpener_ =
        std::make_shared<bridge::PlayerWindowOpener>([this] { return bridge::makePlayerVC(views_); }, notifications_);
    bridge::DatabaseLiveStrokeStore strokeStore_;
    // The browser extension's WebSocket server, started by the first quick-access panel.
    bridge::ExtensionHelper extension_{notifications_, *alerts_};
    // The pens' firmware offers come from the list the recording device's panel reads.
    PenFirmwareCatalog penFirmware_{network_, QUrl(QString::fromStdString(configuration_.firmwareInfoURLStringForRelease()))};
    // The sign-in inside the window, where no browser opens: its browser comes from the web-view plugin,
    // opened with the first sheet, so that the start loads none of QtWebEngine.
    account::WebViewPlugin webView_;
    account::BrowserHelper browser_{opener_, *defaults_, *alerts_, configuration_.text("chromeDownloadPage")};
    account::ZorLoginManager loginManager_{{network_, configuration_, loginData_,
                                            clock_,
                                            *alerts_,
                                            [this](const QUrl& page, std::function<void()> noBrowser) {
                                                browser_.openSocialLogin(page, std::move(noBrowser));
                                            },
                                            [this] { route(account::showMainSplitView); },
                                            [this] { route(account::showLoginView); }}};
    // The one view factory: the constructor registers every view's maker over the members, and
    // whatever shows a view is handed it. Its makers run only once the delegate is there.
    shell::StoryboardFactory views_;
    // The start-up gates: the version check that ends the launch's first part, the terms of use, and
    // the notice of the main view.
    account::VersionControlHelper versionControl_{
        {network_, configuration_, *defaults_,
         QStandardPaths::writableLocation(QStandardPaths::DownloadLocation).toStdString()}};
    account::VersionGate versionGate_{{versionControl_, opener_, *alerts_, views_,
                                       [this](const shell::StatusMenu& menu) {
                                           if (delegate_)
                                               delegate_->setStatusBarMenu(menu);
                                       },
                                       [this] { return delegate_ ? delegate_->statusItemGeometry() : QRect(); }}};
    // The recording device's mounts as they come and go, for every quick-access panel.
    const std::unique_ptr<shell::VolumeWatcher> volumes_ = shell::makeSystemVolumeWatcher(scheduler_);
    // The recording device's panel. Its firmware downloads, wipes and ejects belong to the program: each
    // ends, and tells the user, when the panel that started it is gone.
    recorder::FirmwareDownloads firmwareDownloads_{network_, *alerts_};
    recorder::DeviceDataFolders deviceFolders_{notifications_};
    recorder::VolumeEjector ejector_{QDBusConnection::systemBus()};
    const views::StoreTavoAccess tavoAccess_{storage_, bookmarks_};
    const LoginItem loginItem_;
    std::unique_ptr<AppDelegate> delegate_;
};

QuorvelProgram::QuorvelProgram(const ProgramHooks& hooks) : alerts_(programAlerts(hooks))
{
    registerViews();
    LaunchServices services = launchServices();
    if (hooks.adjustServices)
        hooks.adjustServices(services);
    delegate_ = std::make_unique<AppDelegate>(std::move(services));
}

QuorvelProgram::~QuorvelProgram()
{
    // A player still open stops its timer while the scheduler is there.
    bridge::closeAllPlayerWindows();
    delegate_.reset();
    // The radio objects go while the application object still stands.
    radio_->shutdown();
}

store::NoteDataTaskHelper& QuorvelProgram::noteData()
{
    if (!noteData_) {
        store::NoteDataTaskHelper::Config config;
        config.defaults = defaults_;
        config.services = &configuration_;
        config.network = &network_;
        config.clock = &clock_;
        noteData_.emplace(std::move(config));
    }
    return *noteData_;
}

LaunchServices QuorvelProgram::launchServices()
{
    LaunchServices services;
    services.defaults = defaults_;
    services.credentials = credentials_;
    services.centralHelper = [this] { return central_.get(); };
    services.registerDefaultSettings = [defaults = defaults_] { shell::registerDefaultSettings(*defaults); };
    services.configureDatabase = [defaults = defaults_] { return store::configureDatabase(defaults); };
    services.uiLanguages = [] { return QLocale::system().uiLanguages(); };
    services.setLanguage = [](const std::string& code) { shell::setLanguage(code); };
    services.loadBookmarks = [this] { bookmarks_.loadBookmarks(); };
    services.setAllPenDisconnected = [] { store::setAllPenDisconnected(); };
    services.refreshNoteDataDaily = [this] { noteData().refreshNoteDataIfNeeded(); };
    services.openNotebookPages = [this] { canvasWindows_.open(); };
    services.statusItem = std::make_unique<SystemTrayStatusItem>();
    services.opener = &opener_;
    services.views = &views_;
    services.loginManager = &loginManager_;
    services.versionCheck = &versionGate_;
    services.notifications = &notifications_;
    services.alerts = alerts_.get();
    return services;
}

void QuorvelProgram::registerViews()
{
    recorder::registerDataTransferMaker(views_);
    bridge::registerPlayerVC(views_, {audioBackend_, scheduler_, notifications_, *defaults_});
    views::registerPenOfflineDataTransferMaker(views_,
                                               views::storeOfflineDataTransferServices(hub_, &network_, *alerts_));
    const auto makeLoginStatusBarMenu = [this] {
        if (delegate_)
            delegate_->makeLoginStatusBarMenu();
    };
    account::registerAccountViews(views_, loginManager_, opener_, *defaults_, makeLoginStatusBarMenu,
                                  [this](QWidget& presenter) {
        account::LoginWebSheet::presentOver(&presenter, {network_, configuration_, loginData_, *alerts_},
                                            [this](QWidget* parent, account::LoginWebView::Handlers handlers) {
                                                return webView_.makeView(parent, std::move(handlers));
                                            },
                                            [this] { loginManager_.completeWebSignIn(); });
    });
    views::registerPenInfoMaker(views_, {notifications_, *defaults_, scheduler_,
                                         *hub_, *credentials_, *alerts_, views_, &network_,
                                         configuration_.firmwareUpdateBaseURLString(), penFirmware_.port()});
    account::registerStartUpGateViews(views_, {{network_, configuration_, *defaults_, *alerts_},
                                               [this] {
                                                   if (delegate_)
                                                       delegate_->checkTermsOfUseAgreement();
                                               },
                                               [this] { terminate(); }});
    recorder::registerTavoInfoMaker(views_,
                                    {*defaults_,
                                     notifications_,
                                     storage_,
                                     store::systemMountedVolumes,
                                     *volumes_,
                                     deviceFolders_,
                                     [this] { bookmarks_.loadBookmarks(); },
                                     [this](const std::filesystem::path& root) { ejector_.eject(root); },
                                     network_,
                                     configuration_.firmwareInfoURLStringForRelease(),
                                     configuration_.firmwareUpdateBaseURLString(),
                                     firmwareDownloads_,
                                     *alerts_,
                                     [this] { return media_.available(); }},
                                    {*defaults_, notifications_, synchronizer_.isTavoDataProcessing, media_, scheduler_,
                                     strokeWriter_, *alerts_,
                                     platform::cacheDirectory(), store::systemMountedVolumes});
    const account::SignOutServices signOut{[central = central_] { central->stopScan(); },
                                           [hub = hub_](std::string_view account) { shell::DisconnectAllPen(account, *hub); },
                                           [hub = hub_] { shell::DisconnectAllHID(*hub); },
                                           [] { bridge::closeAllPlayerWindows(); },
                                           loginData_,
                                           synchronizer_,
                                           loginManager_};
    // A sign-in the account service refused is mended only by a new one; the strokes stay for it.
    const auto signInAgain = [signOut, this] {
        account::logout(loginData_.lastLoginAccount().value_or(std::string(shell::Guest)), signOut);
    };
    const views::QuickAccessServices quickAccess{notifications_,
                                                 *defaults_,
                                                 scheduler_,
                                                 *hub_,
                                                 storage_,
                                                 *volumes_,
                                                 extension_,
                                                 nullptr,
                                                 [hub = hub_](views::QuickAccessSplitViewController& panel) {
                                                     return std::make_unique<views::QuickAccessPenTable>(panel, *hub);
                                                 },
                                                 views::makeQuickAccessBoxes({tavoAccess_, bookmarks_, opener_, *alerts_}),
                                                 [this] { return synchronizer_.isSignInNeeded(); },
                                                 signInAgain};
    installMainViewServices(
        views_,
        {*central_, *hub_, offlineData_, *defaults_, notifications_, *credentials_, *alerts_, *sounds_, scheduler_,
         clock_, synchronizer_, penRecords_},
        {[signOut](const std::string& account) { return new account::AccountPopUpButton(signOut, account); },
         // Each panel's strokes in the making live and die with it.
         quickAccessPanelMaker(quickAccess, [this] {
             return std::make_shared<bridge::LiveStrokeHandler>(bridge::LiveStrokeHandler::Services{
                 clock_, strokeStore_, playerOpener_,
                 [hub = hub_] { return hub->isCalibrationMode(); }});
         }),
         [this](std::function<void(std::string)> done) { versionControl_.getNoticeMessage(std::move(done)); },
         [this] {
             if (delegate_)
                 delegate_->makeStatusBarMenu();
         }});
    installSettingPane(views_, *defaults_, notifications_, synchronizer_, opener_, loginItem_, *alerts_, bookmarks_,
                       signInAgain, [this] { return delegate_ && delegate_->hasTray(); });
}

int runQuorvel(int argc, char* argv[], const ProgramHooks& hooks)
{
    QApplication application(argc, argv);
    // Qt's standard icons are read when first drawn, not while the window is being made.
    QApplication::setStyle(new shell::DeferredIconStyle);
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

    QuorvelProgram program(hooks);
    AppDelegate& delegate = program.delegate();
    delegate.quitPath().watchTerminationSignals();
    instance.setRequestHandler([&delegate](const InstanceRequest& request) { delegate.handleInstanceRequest(request); });
    delegate.applicationDidFinishLaunching(application.arguments());
    if (hooks.delegateReady)
        hooks.delegateReady(delegate);
    return application.exec();
}

} // namespace quorvel::app
