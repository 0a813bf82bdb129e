/*
 * Fills and refreshes the information panel for one registered pen, read from the pen store by its
 * MAC address under the last login account. Each show that is not spontaneous clears and re-adds
 * the panel's one notification observer and then refills the views through initViewUI. A reload
 * notification refreshes the battery, the stored-notes button and the firmware button on the next
 * GUI turn. Delayed work (the firmware list, next-turn steps and toasts) reaches the panel only
 * through weak pointers to alive_, which the destructor resets first, so callbacks that arrive
 * later do nothing.
 */
#include "views/peninfo/PenInfoSplitViewController.h"

#include "pen/hub/ZorPenHelper.h"
#include "platform/MainQueue.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/Localization.h"
#include "shell/window/RightItemHost.h"
#include "shell/NamesAndKeys.h"
#include "shell/Settings.h"
#include "shell/window/StoryboardFactory.h"
#include "shell/window/ToastMessageView.h"
#include "store/RegisteredPens.h"
#include "views/PanelLooks.h"
#include "views/peninfo/PenInfoFormatters.h"
#include "views/peninfo/ToastPresenter.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

namespace quorvel::views {
namespace {
namespace names = shell::notification;
namespace keys = shell::userInfoKey;

// fromStdString reads the bytes as UTF-8, so non-ASCII pen names and formatter texts keep their
// characters.
QString text(const std::string& utf8)
{
    return QString::fromStdString(utf8);
}
} // namespace

// The login account is read once here and never changes, so every store and credential lookup uses
// the account that was active when the panel was made. alive_ points back at this panel for the
// weak pointers handed to delayed callbacks.
PenInfoSplitViewController::PenInfoSplitViewController(PenInfoServices services, QWidget* parent)
    : QWidget(parent)
    , services_(std::move(services))
    , lastLoginAccount_(shell::lastLoginAccountOrGuest(services_.defaults))
    , alive_(std::make_shared<PenInfoSplitViewController*>(this))
{
    setObjectName(QStringLiteral("penInfoSplitViewController"));
    // The outlets are built before anything can show the panel, because the methods below use the
    // outlet pointers without checking them for null.
    buildOutlets();
}

PenInfoSplitViewController::~PenInfoSplitViewController()
{
    // This runs first so that pending firmware, next-turn and toast callbacks can no longer lock
    // the panel; clearing the observers then ends the notification registration before the widget
    // goes.
    alive_.reset();
    observers_.clear();
}

void PenInfoSplitViewController::setFirmwareSource(const std::optional<PenFirmwareOffer>& offer)
{
    // An empty offer clears all four fields, and updateFirmwareButton reads an empty location as
    // no offer, so Update is disabled and the new-version mark is hidden.
    deviceName_ = offer ? offer->deviceName : std::string();
    fwServerVer_ = offer ? offer->version : std::string();
    fwServerLoc_ = offer ? offer->location : std::string();
    fwServerSize_ = offer ? offer->size : 0;
    updateFirmwareButton();
}

void PenInfoSplitViewController::lookUpFirmware(const std::string& model, const std::string& penVersion)
{
    // Once per panel: the list changes rarely, and a new panel comes with each choice of a pen.
    if (!services_.findFirmware || std::exchange(firmwareAsked_, true))
        return;
    // The answer may arrive after the panel is gone; the callback locks the weak pointer and
    // applies the offer only while the panel still exists.
    services_.findFirmware(model, penVersion,
                           [alive = std::weak_ptr(alive_)](std::optional<PenFirmwareOffer> offer) {
                               if (const auto panel = alive.lock())
                                   (*panel)->setFirmwareSource(offer);
                           });
}

void PenInfoSplitViewController::updateFirmwareButton()
{
    auto& o = outlets_;
    // Whether an update is offered depends on the download location alone. Enabling the button
    // also needs the pen connected and authorised, so an offer for a disconnected pen shows the
    // new version and its mark next to a disabled button.
    const bool offered = !fwServerLoc_.empty();
    o.firmwareUpdateButton->setEnabled(offered && isOfflineDataAvailable());
    o.firmwareUpdateButton->setText(offered ? shell::localized("PenInfo_firmwareUpdateTo")
                                                  .arg(QString::fromStdString(firmwareVersionText(fwServerVer_)))
                                            : shell::localized("PenInfo_firmwareUpdate"));
    o.newFirmwareVersionExistImageView->setVisible(offered);
}

void PenInfoSplitViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window restored by the system shows its content again; that is no new appearance.
    if (!event->spontaneous())
        viewWillAppear();
}

void PenInfoSplitViewController::viewWillAppear()
{
    // Removed, then added: one registration however often the panel is shown.
    observers_.clear();
    // The handler captures this directly; the observer lives in observers_, which the destructor
    // clears, so the registration ends with the panel.
    observers_.emplace_back(services_.notifications,
                            std::string(names::penBatteryInfoShouldReloadAndSelectQuickAccessVCTable),
                            // The main view posts it on the GUI thread when a pen's settings arrive.
                            [this](const platform::Notification&) { reloadBatteryAndSelectPen(); });
    initViewUI();
}

void PenInfoSplitViewController::nextTurn(std::function<void(PenInfoSplitViewController&)> step)
{
    // The step receives the panel only if alive_ still holds it when the turn comes.
    platform::postToMainWhileAlive(std::weak_ptr(alive_), std::move(step));
}

void PenInfoSplitViewController::initViewUI()
{
    // The buttons are refreshed before any early return, so they follow the connection state even
    // when there is no MAC or no store record.
    updateOfflineDataButton();
    if (penInfoMac_.empty())
        return;
    // With no record under this account, penInfoData_ stays empty and the name, MAC and version
    // views are left untouched.
    penInfoData_ = store::getMyPen(penInfoMac_, lastLoginAccount_);
    if (!penInfoData_)
        return;
    const store::MyPenListData& record = *penInfoData_;
    auto& o = outlets_;
    o.penNameTextField->setText(text(record.subName));
    o.penMacAddressTextField->setText(text(shell::macDisplayText(record.mac)));

    // A pen not connected since start, or one that never told its version, keeps what was shown.
    const auto link = services_.hub.penForMacAddress(record.mac);
    const auto version = link && link->parser ? link->parser->penVersionInfo() : std::nullopt;
    if (!version)
        return;
    o.firmwareVersionTextField->setText(text(firmwareVersionText(version->firmwareVersion)));
    // The firmware list is asked only for a connected, authorised pen, and at most once per panel,
    // so a later show without authorisation leaves an offer that was already set in place.
    if (isOfflineDataAvailable())
        lookUpFirmware(version->deviceName, version->firmwareVersion);
    updateBatteryLevelUI();

    const auto setting = link->transport ? link->transport->penSetting() : std::nullopt;
    // A missing transport or setting counts as zero memory used, so the storage views show the
    // zero-use text and image instead of keeping the old values.
    const StorageDisplay storage = storageDisplay(setting ? setting->memoryUsed : 0);
    o.storageSpacePercentageTextField->setText(text(storage.percentageText));
    o.storageSpaceInnerImagePercentageTextField->setText(text(storage.innerText));
    setImageNamed(*o.storageSpaceImageView, storage.imageName);

    o.penSubNameTextField->setText(text(record.subName));
    // The key pairs the login account with the pen's MAC, so each account has its own stored entry
    // for each pen; the field shows passwordPlaceholder's text for whatever was read.
    const auto stored = services_.credentials.read(shell::penPasswordKey(lastLoginAccount_, record.mac));
    o.passwordSettingSecureTextField->setText(text(passwordPlaceholder(stored)));
    update();
}

void PenInfoSplitViewController::updateBatteryLevelUI()
{
    // Uses penInfoMac_, not the record's MAC, so this works before initViewUI has found a record;
    // a missing link, transport or setting reaches batteryDisplay as an empty setting.
    const auto link = services_.hub.penForMacAddress(penInfoMac_);
    const auto setting = link && link->transport ? link->transport->penSetting() : std::nullopt;
    const BatteryDisplay battery = batteryDisplay(setting);
    // While charging, the localised charging text replaces the level text; the image still comes
    // from batteryDisplay.
    outlets_.batteryLevelTextField->setText(battery.charging ? shell::localized("pen_battery_charging")
                                                             : text(battery.levelText));
    setImageNamed(*outlets_.batteryLevelImageView, battery.imageName);
}

void PenInfoSplitViewController::reloadBatteryAndSelectPen()
{
    // The reload request carries this pen's MAC under the mac key and is posted only when a MAC is
    // set; the panel's own refresh waits for the next GUI turn.
    if (!penInfoMac_.empty())
        services_.notifications.post(names::penBatteryReloadAndSelectPen, {{std::string(keys::mac), penInfoMac_}});
    nextTurn([](PenInfoSplitViewController& panel) {
        panel.updateBatteryLevelUI();
        panel.updateOfflineDataButton();
    });
}

bool PenInfoSplitViewController::isOfflineDataAvailable() const
{
    const auto link = services_.hub.penForMacAddress(penInfoMac_);
    // Connected means the hub has a link with a transport for this MAC; authorised is the hub's
    // answer for that transport.
    return link && link->transport && services_.hub.isAuthorized(link->transport);
}

void PenInfoSplitViewController::updateOfflineDataButton()
{
    outlets_.penOfflineDataButton->setEnabled(isOfflineDataAvailable());
    // The firmware button's enabled state depends on the same availability, so it is refreshed
    // along with this one.
    updateFirmwareButton();
}

void PenInfoSplitViewController::queueLocalizedToast(std::string_view key)
{
    // Bound to the window now: after a rename the pen list puts a new panel in this one's place first.
    const QPointer<QWidget> content = contentFrameOf(*this);
    // The content view is taken now, before posting; a panel that is not visible has none, and the
    // toast is dropped with a trace.
    if (!content) {
        platform::trace("toast: the panel is in no window... return");
        return;
    }
    // The closure holds the window's content through a QPointer and the panel weakly, so the toast
    // still appears on the window after the panel has been replaced, and it is recorded on the
    // panel only if the panel is still alive. The message is localised on the calling turn.
    platform::postToMain([alive = std::weak_ptr(alive_), content, message = shell::localized(key),
                          &scheduler = services_.scheduler] {
        if (!content)
            return;
        auto* toast = showToastMessage(*content, message, scheduler);
        if (const auto panel = alive.lock())
            (*panel)->toastMessageView_ = toast;
    });
}

void registerPenInfoMaker(shell::StoryboardFactory& views, PenInfoServices services)
{
    // The services are captured by value once, and every panel made gets its own copy of them.
    views.registerMaker(shell::storyboard::penInfoSVC, [services] { return new PenInfoSplitViewController(services); });
}

void installPenInfo(shell::RightItemHost& host, const std::string& mac)
{
    host.install(shell::storyboard::penInfoSVC, [&mac](QWidget& panel) {
        // Only a PenInfoSplitViewController gets the MAC; any other widget is left as it is.
        if (auto* info = qobject_cast<PenInfoSplitViewController*>(&panel))
            info->setPenInfoMac(mac);
    });
}

} // namespace quorvel::views
