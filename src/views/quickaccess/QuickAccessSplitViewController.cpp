/*
 * Builds the left-panel widget of the main view and wires it up. The constructor lays out the
 * outlets, takes the pens list and box actions from the services (falling back to do-nothing
 * ones), then runs the load step, which starts the bridge, fills the pens list, reads the
 * recording device's state and installs the dot closure. Each non-spontaneous show re-adds the
 * link box's hover filter and re-registers the observers. Closures that may outlive the panel
 * reach it only through the weak alive_ pointer, so their work is dropped once the destructor
 * resets it.
 */
#include "views/quickaccess/QuickAccessSplitViewController.h"

#include "platform/MainQueue.h"
#include "platform/QtMainDispatcher.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/LeftPanelPorts.h"
#include "shell/NamesAndKeys.h"
#include "shell/Settings.h"
#include "shell/desktop/VolumeWatcher.h"

#include <QFrame>
#include <QShowEvent>

namespace quorvel::views {
namespace {
namespace names = shell::notification;
namespace keys = shell::userInfoKey;


// Used when the services give no factory or it returns null; every call does nothing, so callers
// never need a null check.
class NoPenList final : public QuickAccessPenList {
    void seperateMyConnctedPenData() override {}
    void layoutPenTable() override {}
    void rebuildMyConnectedPenList() override {}
    void reloadRows() override {}
    void selectPenRow(const std::string&) override {}
    void tableViewSelectionRemover() override {}
};

// The same for the box actions: clicks, hover and the pens box's look do nothing.
class NoBoxActions final : public QuickAccessBoxActions {
    void quorvelBoxViewClickAction() override {}
    void tavoBoxViewClickAction() override {}
    void settingBoxViewClickAction() override {}
    void csCenterBoxViewClickAction() override {}
    void ombrithBoxClickAction() override {}
    void ombrithHelpImageButtonAction() override {}
    void setQuorvelClickUI() override {}
    void ombrithBoxHovered(bool) override {}
};

} // namespace

// lastLoginAccount_ reads services_.defaults, which works only because services_ is declared, and
// so initialised, first.
QuickAccessSplitViewController::QuickAccessSplitViewController(QuickAccessServices services, QWidget* parent)
    : QWidget(parent)
    , services_(std::move(services))
    , lastLoginAccount_(shell::lastLoginAccountOrGuest(services_.defaults))
    , alive_(std::make_shared<QuickAccessSplitViewController*>(this))
    , connectingAnimation_(services_.scheduler, [this](int image) { showConnectingImage(image); })
{
    setObjectName(QStringLiteral("quickAccessSplitViewController"));
    // The outlets come first, because both factories receive *this and work over its outlets.
    buildOutlets();
    if (services_.makePenList)
        penList_ = services_.makePenList(*this);
    if (!penList_)
        penList_ = std::make_unique<NoPenList>();
    if (services_.makeBoxActions)
        boxActions_ = services_.makeBoxActions(*this);
    if (!boxActions_)
        boxActions_ = std::make_unique<NoBoxActions>();
    // Runs last, because loading calls into the pens list and box actions set just above.
    viewDidLoad();
}

QuickAccessSplitViewController::~QuickAccessSplitViewController()
{
    // From here on, a pending post or a late dot finds no panel.
    alive_.reset();
    // Unregisters every handler before the members they call are destroyed.
    observers_.clear();
    platform::trace("QuickAccessSplitViewController deinit");
}

void QuickAccessSplitViewController::viewDidLoad()
{
    platform::trace("QuickAccessSplitViewController viewDidLoad");
    connect(&services_.volumes, &shell::VolumeWatcher::didMount, this, &QuickAccessSplitViewController::didMount);
    connect(&services_.volumes, &shell::VolumeWatcher::didUnmount, this, &QuickAccessSplitViewController::didUnMount);
    installBoxClickGestures();
    outlets_.ombrithBox->installEventFilter(this);
    // Marks the filter as installed so the first viewWillAppear does not add it a second time.
    ombrithBoxTracked_ = true;
    services_.bridge.startWebSocketServer(webSocketPort);
    // The list is sized first; the fill then rebuilds it and refreshes the count, height and rows
    // on a later turn.
    penList_->layoutPenTable();
    penList_->seperateMyConnctedPenData();
    const auto volumes = services_.storage.tavoStorageInfoList();
    // Keeps the first recording-device volume, or none when the list is missing or empty.
    zorStorageData_ = volumes && !volumes->empty() ? std::optional(volumes->front()) : std::nullopt;
    if (services_.storage.isTavoVolumeMounted())
        setTavoConnectedState();
    else
        setTavoDisconnectedState();
    installDotDelegate();
}

void QuickAccessSplitViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window restored by the system shows its content again; that is no new appearance.
    if (!event->spontaneous())
        viewWillAppear();
}

void QuickAccessSplitViewController::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // A system-driven hide keeps the hover filter, matching showEvent.
    if (!event->spontaneous())
        viewWillDisappear();
}

void QuickAccessSplitViewController::viewWillAppear()
{
    platform::trace("QuickAccessSplitViewController viewWillAppear");
    if (!ombrithBoxTracked_) {
        outlets_.ombrithBox->installEventFilter(this);
        ombrithBoxTracked_ = true;
    }
    // Observers stay registered across hides; the next appearance replaces them.
    installObservers();
}

void QuickAccessSplitViewController::viewWillDisappear()
{
    outlets_.ombrithBox->removeEventFilter(this);
    // Cleared so the next viewWillAppear installs the filter again.
    ombrithBoxTracked_ = false;
}

void QuickAccessSplitViewController::nextTurn(std::function<void(QuickAccessSplitViewController&)> step)
{
    // The step is dropped if alive_ has expired by the time it runs.
    platform::postToMainWhileAlive(std::weak_ptr(alive_), std::move(step));
}

void QuickAccessSplitViewController::observe(std::string_view name,
                                             std::function<void(const platform::Notification&)> handler)
{
    observers_.push_back(
        platform::observeOnMain(services_.notifications, std::string(name), alive_, std::move(handler)));
}

void QuickAccessSplitViewController::installObservers()
{
    // Removed, then added: one registration per name however often the panel is shown.
    observers_.clear();
    // Wraps a step so it runs only when the notification carries a mac; without one it only
    // traces.
    const auto withMac = [](std::function<void(const std::string&)> step) {
        return [step](const std::optional<std::string>& mac) {
            if (mac)
                step(*mac);
            else
                platform::trace("received user info is nil... return");
        };
    };
    const auto macOf = [](const platform::Notification& notification) {
        return shell::userInfoText(notification.userInfo, keys::mac);
    };
    observe(names::openSettingMenu, [this](const auto&) { boxActions_->settingBoxViewClickAction(); });
    observe(names::penListChanged, [this](const auto&) { penList_->seperateMyConnctedPenData(); });
    observe(names::penNameChanged, [this, withMac, macOf](const platform::Notification& notification) {
        // The selection is cleared even when no mac arrives; with one, the list is rebuilt and
        // reloaded before the row is selected, so the renamed pen's row exists.
        penList_->tableViewSelectionRemover();
        withMac([this](const std::string& mac) {
            penList_->rebuildMyConnectedPenList();
            penList_->reloadRows();
            penList_->selectPenRow(mac);
        })(macOf(notification));
    });
    observe(names::splitViewItemChangedToPenInfo, [this, withMac, macOf](const platform::Notification& notification) {
        withMac([this](const std::string& mac) { penList_->selectPenRow(mac); })(macOf(notification));
    });
    observe(names::penSelectionShouldRemove, [this](const auto&) { penList_->tableViewSelectionRemover(); });
    observe(names::startPenConnectingAnimation, [this](const auto&) { connectingAnimation_.start(); });
    observe(names::stopPenConnectingAnimation, [this](const auto&) { connectingAnimation_.stop(); });
    observe(names::leftPanelTitleLanguageShouldChange,
            [this](const auto&) { nextTurn([](auto& panel) { panel.setLeftPanelTitles(); }); });
    observe(names::penBatteryInfoShouldReload, [this](const auto&) { penList_->reloadRows(); });
    observe(names::penBatteryReloadAndSelectPen, [this, withMac, macOf](const platform::Notification& notification) {
        // Here the rebuild waits a turn, and seperateMyConnctedPenData defers its count, height
        // and row refresh once more, so the reload and selection run on the rebuilt list ahead of
        // that refresh.
        penList_->tableViewSelectionRemover();
        withMac([this](const std::string& mac) {
            nextTurn([mac](auto& panel) {
                panel.penList_->seperateMyConnctedPenData();
                panel.penList_->reloadRows();
                panel.penList_->selectPenRow(mac);
            });
        })(macOf(notification));
    });

    // Posted from the bridge's and the synchronisation's threads: read there, applied on the GUI thread.
    const auto onPoster = [this](std::string_view name, std::function<void(const platform::Notification&)> read) {
        // A plain observer rather than observe: the handler runs on the posting thread.
        observers_.emplace_back(services_.notifications, std::string(name), std::move(read));
    };
    // Holds the panel weakly instead of capturing this, so the read closures never touch the panel
    // off the GUI thread, and their posts are dropped once it is gone.
    const auto later = [alive = std::weak_ptr(alive_)](std::function<void(QuickAccessSplitViewController&)> step) {
        platform::postToMainWhileAlive(alive, std::move(step));
    };
    onPoster(names::OmbrithClientConnected, [later](const auto&) {
        later([](auto& panel) {
            panel.isClientConnected_ = true;
            panel.applyLogoRule();
        });
    });
    onPoster(names::OmbrithClientDisonnected, [later](const auto&) {
        later([](auto& panel) {
            panel.isClientConnected_ = false;
            panel.applyLogoRule();
        });
    });
    onPoster(names::inkServerSynchronizeStateChanged, [later](const platform::Notification& notification) {
        const auto state = shell::userInfoText(notification.userInfo, keys::syncState);
        if (!state) {
            platform::trace("Recived sync state is nil... return");
            return;
        }
        // Only the exact state "error" shows the icon; any other text hides it. The comparison
        // runs on the poster's thread, so only a bool is carried to the GUI thread.
        later([error = *state == "error"](auto& panel) { panel.setSyncErrorIconHidden(!error); });
    });
}

} // namespace quorvel::views
