/*
 * Builds the main window's content, a fixed-width left column and a right panel host in a
 * splitter, and wires it to a coordinator driver and timers made once in the constructor. Each
 * non-spontaneous show runs viewWillAppear, which clears the disconnect-all flag, reinstalls the
 * notification observers, lets the driver take the central, starts sleep and wake watching once,
 * prepares the data folders and restarts the timers. Sleep sets that flag and wake clears it
 * again. The destructor drops observers and the alive_ handle before stopping timers and the
 * driver.
 */
#include "app/MainSplitViewController.h"

#include "app/DataFolders.h"
#include "app/MainViewTimers.h"
#include "app/SleepWatcher.h"
#include "app/connection/CoordinatorDriver.h"
#include "platform/QtMainDispatcher.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/NamesAndKeys.h"
#include "shell/Settings.h"
#include "shell/window/Sheet.h"
#include "shell/window/StoryboardFactory.h"
#include "shell/controls/Theme.h"
#include "views/management/ManagementSplitViewController.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QShowEvent>
#include <QSplitter>

#include <utility>

namespace quorvel::app {
namespace {
namespace names = shell::notification;
namespace keys = shell::userInfoKey;
} // namespace

MainSplitViewController::MainSplitViewController(MainViewServices services, QWidget* parent)
    : QWidget(parent)
    , services_(std::move(services))
    , lastLoginAccount_(shell::lastLoginAccountOrGuest(services_.defaults))
    , alive_(std::make_shared<MainSplitViewController*>(this))
{
    setObjectName(QStringLiteral("mainSplitViewController"));
    // lastLoginAccount_ is const, so the driver and timers serve the account read at construction
    // for the life of this view.
    driver_ = CoordinatorDriver::make(lastLoginAccount_,
                                      {services_.central, services_.hub, services_.scheduler, services_.clock,
                                       services_.records, *this, services_.defaults, services_.notifications,
                                       services_.offlineData});
    timers_ = std::make_shared<MainViewTimers>(
        lastLoginAccount_, MainViewTimers::Services{services_.scheduler, services_.hub, services_.synchronizer,
                                                    services_.defaults, services_.connectedPenMacs,
                                                    services_.hasUserHandle});

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    splitter_ = new QSplitter(Qt::Horizontal, this);
    splitter_->setObjectName(QStringLiteral("mainSplitView"));
    splitter_->setChildrenCollapsible(false);
    splitter_->setHandleWidth(1);
    // Without a maker, or when it returns null, a plain panel takes the left side, filled with the
    // theme's background only when the theme knows that colour.
    QWidget* left = services_.makeQuickAccessPanel ? services_.makeQuickAccessPanel() : nullptr;
    if (!left) {
        left = new QWidget;
        left->setObjectName(QStringLiteral("quickAccessPanel"));
        if (const auto background = shell::Theme::color("#LNB_Bg1")) {
            QPalette palette = left->palette();
            palette.setColor(QPalette::Window, *background);
            left->setPalette(palette);
            left->setAutoFillBackground(true);
        }
    }
    // The account pop-up stands at the foot of the left panel.
    if (QWidget* account = services_.makeAccountPopUp ? services_.makeAccountPopUp(lastLoginAccount_) : nullptr) {
        auto* column = new QWidget;
        column->setObjectName(QStringLiteral("leftColumn"));
        column->setPalette(left->palette());
        column->setAutoFillBackground(true);
        auto* stack = new QVBoxLayout(column);
        stack->setContentsMargins(0, 0, 0, 0);
        stack->setSpacing(0);
        stack->addWidget(left, 1);
        stack->addWidget(account);
        left = column;
    }
    left->setFixedWidth(260);
    rightPanel_ = new RightPanelHost(panelMaker());
    splitter_->addWidget(left);
    splitter_->addWidget(rightPanel_);
    // Only the right panel grows with the window; the left keeps its fixed width.
    splitter_->setStretchFactor(1, 1);
    // The divider between the panels cannot be dragged.
    splitter_->handle(1)->setEnabled(false);
    layout->addWidget(splitter_);
    // Every new view starts on the management panel.
    rightPanel_->install(kManagementPanel);
    // The content size the window keeps to.
    setMinimumSize(1001, 700);
    setMaximumSize(1201, 900);
    platform::trace("MainSplitViewController viewDidLoad");
}

RightPanelHost::Maker MainSplitViewController::panelMaker() const
{
    // views is captured by reference into services_, so the maker must not outlive this view; the
    // driver is held weakly, so a panel's pen commands do nothing once the coordinator is gone.
    return [&views = services_.views, driver = std::weak_ptr(driver_)](std::string_view identifier) -> QWidget* {
        QWidget* panel = views.instantiate(identifier);
        if (auto* management = qobject_cast<views::ManagementSplitViewController*>(panel)) {
            management->setPenCommands({[driver](const std::string& mac) {
                                            if (const auto coordinator = driver.lock())
                                                coordinator->letGoOfPen(mac);
                                        },
                                        [driver](const std::vector<std::string>& connectedMacs) {
                                            if (const auto coordinator = driver.lock())
                                                coordinator->requestStoredNoteLists(connectedMacs);
                                        }});
        }
        return panel;
    };
}

MainSplitViewController::~MainSplitViewController()
{
    // Observers are cleared and alive_ released before the timers and driver stop; closures
    // holding the view weakly through alive_ then find it gone.
    observers_.clear();
    alive_.reset();
    removeTimers();
}

void MainSplitViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window restored by the system shows its content again; that is no new appearance.
    if (event->spontaneous())
        return;
    // reshowingWindow_ suppresses exactly one show, since it is read and cleared in one step.
    if (std::exchange(reshowingWindow_, false))
        return;
    viewWillAppear();
}

void MainSplitViewController::viewWillAppear()
{
    // The disconnect-all flag left by sleep is cleared on each appearance, before the driver takes
    // the central.
    services_.defaults.set(shell::defaultsKey::isDisconnectAllPen, false);
    installObservers();
    driver_->installAuthorisationHandler();
    driver_->takeCentral();
    // The sleep watcher is made once and parented to this view, so later appearances reuse it and
    // Qt deletes it with the view.
    if (!sleepWatcher_)
        sleepWatcher_ = new SleepWatcher(services_.systemBus, [this] { goToSleepMode(); }, [this] { goToWakeMode(); },
                                         this);
    makeNoteDataDirectory(services_.dataFolder, services_.defaults);
    makeTavoDataDirectory(services_.dataFolder, lastLoginAccount_, services_.defaults);
    timers_->makeBatteryLevelTimer();
    timers_->checkUserHandle();
    setUpWindow();
}

void MainSplitViewController::observe(std::string_view name,
                                      std::function<void(const platform::Notification&)> handler)
{
    // Posters on other threads (a pen's parsing queue) reach the view on the main thread.
    observers_.push_back(
        platform::observeOnMain(services_.notifications, std::string(name), alive_, std::move(handler)));
}

void MainSplitViewController::installObservers()
{
    // Removed, then added: one registration per name however often the view is shown.
    observers_.clear();
    // withMac reads the pen's MAC from the given userInfo key; a notification without it is traced
    // and ignored, and the command is not run.
    const auto withMac = [](std::string_view key, std::function<void(const std::string&)> command) {
        return [key, command](const platform::Notification& notification) {
            if (const auto mac = shell::userInfoText(notification.userInfo, key))
                command(*mac);
            else
                platform::trace("notification without", key, "... return");
        };
    };
    // Timer notifications restart or stop the battery and sync timers; the pen notifications below
    // each pass their MAC on to the driver.
    observe(names::penSettingRequestFinished, [this](const auto&) { postPenBatteryReloadNotification(); });
    observe(names::restartBatteryLevelTimer, [this](const auto&) { timers_->makeBatteryLevelTimer(); });
    observe(names::restartInkServerSyncTimer, [this](const auto&) { timers_->makeSyncTimer(); });
    observe(names::invalidateInkServerSyncTimer, [this](const auto&) { timers_->invalidateSyncTimer(); });
    observe(names::penRegisterVCRegistNewPen,
            withMac(keys::selectedMac, [this](const std::string& mac) { driver_->registNewPen(mac); }));
    observe(names::mainSVCDisconnectPenAndPreventAutoConnect,
            withMac(keys::disconnectPenMac,
                    [this](const std::string& mac) { driver_->disconnectPenAndPreventAutoConnect(mac); }));
    observe(names::mainSVCDisconnectedPenTryConnect,
            withMac(keys::disconnectedPenMac, [this](const std::string& mac) { driver_->tryConnectPen(mac); }));
    observe(names::mainSVCDeregisterPen,
            withMac(keys::deregisterPenMac, [this](const std::string& mac) { driver_->deregisterPen(mac); }));
}

void MainSplitViewController::postPenBatteryReloadNotification()
{
    // With no connected pen for the account nothing is posted; on the pen info panel a different
    // notification name is posted than on any other panel.
    if (services_.connectedPenMacs(lastLoginAccount_).empty())
        return;
    services_.notifications.post(rightPanel_->kind() == kPenInfoPanel
                                     ? names::penBatteryInfoShouldReloadAndSelectQuickAccessVCTable
                                     : names::penBatteryInfoShouldReload);
}

void MainSplitViewController::removeTimers()
{
    // Stopping the driver here means the central reports nowhere until the next appearance takes
    // it again.
    timers_->removeTimers();
    driver_->stop();
}

void MainSplitViewController::goToSleepMode()
{
    // The flag stays set until wake or the next appearance clears it.
    services_.defaults.set(shell::defaultsKey::isDisconnectAllPen, true);
    shell::removeAllAttachedSheets();
    services_.disconnectAllPen(lastLoginAccount_);
}

void MainSplitViewController::goToWakeMode()
{
    services_.defaults.set(shell::defaultsKey::isDisconnectAllPen, false);
    // Wake posts the four list and button refresh notifications before the driver takes the
    // central again.
    for (const auto name : {names::penListChanged, names::managementTableShouldReload, names::stopPenConnectingAnimation,
                            names::enablePenSearchButton})
        services_.notifications.post(name);
    driver_->takeCentral();
}

} // namespace quorvel::app
