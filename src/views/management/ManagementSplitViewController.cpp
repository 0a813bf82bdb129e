/*
 * Reads the account's pen records, turns them into rows with managementRows and redraws the table,
 * and turns cell buttons and row selection into notifications or pen commands. The constructor
 * builds the views and reads the pens once; every show the application asks for registers the
 * notification observers again, and deferred work runs through later() on the main thread.
 * seperateMyAllPenData rereads the records and toggles the no-pen and dongle views, while
 * reloadRows keeps the records and only rebuilds the rows, which is enough for battery and
 * connecting-state changes. connectingTryMac_ is set and cleared by notifications, and is read
 * both when rows are built and when the register sheet is cancelled.
 */
#include "views/management/ManagementSplitViewController.h"
#include "views/peninfo/PenInfoSplitViewController.h"
#include "views/calibration/HIDCalibrationViewController.h"

#include "pen/dongle/HIDDongleController.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/MainQueue.h"
#include "platform/QtMainDispatcher.h"
#include "platform/Trace.h"
#include "shell/window/Alerts.h"
#include "shell/controls/ColorButtons.h"
#include "shell/Localization.h"
#include "shell/NamesAndKeys.h"
#include "shell/window/RightItemHost.h"
#include "shell/Settings.h"
#include "shell/window/StoryboardFactory.h"
#include "views/register/PenRegisterViewController.h"

#include <QProgressBar>
#include <QShowEvent>

namespace quorvel::views {
namespace {
namespace names = shell::notification;
namespace keys = shell::userInfoKey;
} // namespace

ManagementSplitViewController::ManagementSplitViewController(ManagementServices services, QWidget* parent)
    : QWidget(parent)
    , services_(std::move(services))
    , lastLoginAccount_(shell::lastLoginAccountOrGuest(services_.defaults))
    , alive_(std::make_shared<ManagementSplitViewController*>(this))
{
    setObjectName(QString::fromLatin1(identifier));
    // buildViews must come first: seperateMyAllPenData sets the visibility of the boxes and the
    // calibration button and fills the table they hold.
    buildViews();
    seperateMyAllPenData();
}

ManagementSplitViewController::~ManagementSplitViewController()
{
    alive_.reset();
    observers_.clear();
}

void ManagementSplitViewController::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A window restored by the system shows its content again; that is no new appearance.
    if (!event->spontaneous())
        viewWillAppear();
}

void ManagementSplitViewController::viewWillAppear()
{
    installObservers();
}

void ManagementSplitViewController::later(std::function<void(ManagementSplitViewController&)> step)
{
    platform::postToMainWhileAlive(std::weak_ptr(alive_), std::move(step));
}

void ManagementSplitViewController::observe(std::string_view name,
                                            std::function<void(const platform::Notification&)> handler)
{
    // Posters on other threads reach the panel on the main thread.
    observers_.push_back(
        platform::observeOnMain(services_.notifications, std::string(name), alive_, std::move(handler)));
}

void ManagementSplitViewController::installObservers()
{
    // Removed, then added: one registration per name however often the panel is shown.
    observers_.clear();
    // A table reload rereads the records through tableRowReloader, whereas a battery reload only
    // rebuilds rows from the records read last.
    observe(names::managementTableShouldReload, [this](const auto&) { tableRowReloader(); });
    observe(names::penBatteryInfoShouldReload, [this](const auto&) { reloadRows(); });
    observe(names::connectingTryPenIsExist, [this](const platform::Notification& notification) {
        const auto mac = shell::userInfoText(notification.userInfo, keys::connectingTryMac);
        // A notification without the MAC leaves the connecting pen as it was.
        if (!mac) {
            platform::trace("connectingTryMac is nil... return");
            return;
        }
        connectingTryMac_ = *mac;
        reloadRows();
    });
    observe(names::connectingTryPenIsNotExist, [this](const auto&) {
        connectingTryMac_.reset();
        reloadRows();
    });
    observe(names::enablePenSearchButton,
            [this](const auto&) { later([](auto& panel) { panel.deviceSearchButton_->setEnabled(true); }); });
    observe(names::disablePenSearchButton,
            [this](const auto&) { later([](auto& panel) { panel.deviceSearchButton_->setEnabled(false); }); });
    observe(names::enablePenDataTransferButton,
            [this](const auto&) { later([](auto& panel) { panel.penDataTransferButton_->setEnabled(true); }); });
    observe(names::disablePenDataTransferButton,
            [this](const auto&) { later([](auto& panel) { panel.penDataTransferButton_->setEnabled(false); }); });
    observe(names::profileStructNotification, [](const platform::Notification& notification) {
        platform::trace("profileStructNotification with", notification.userInfo.size(), "user-info entries");
    });
}

void ManagementSplitViewController::seperateMyAllPenData()
{
    // Without a reader the list is empty, which shows the no-pen box.
    myAllPenDataList_ = services_.myPenList ? services_.myPenList(lastLoginAccount_) : std::vector<store::MyPenListData>{};
    const bool noPen = myAllPenDataList_.empty();
    noPenBox_->setVisible(noPen);
    penExistBox_->setVisible(!noPen);
    // The calibration button shows only while the hub reports at least one connected HID device.
    const bool dongle = !services_.hub.connectedHIDDict().empty();
    calibrationButton_->setVisible(dongle);
    // The calibration goes with the dongle it calibrates.
    if (!dongle && calibrationView_)
        calibrationView_->close();
    reloadRows();
    services_.notifications.post(names::penListChanged);
}

void ManagementSplitViewController::reloadRows()
{
    // A pen the hub does not know, or one without a transport, gives no setting, so its row shows
    // "0%".
    const auto settingOf = [this](std::string_view mac) -> std::optional<pen::PenSettingStruct> {
        const auto link = services_.hub.penForMacAddress(mac);
        if (!link || !link->transport)
            return std::nullopt;
        return link->transport->penSetting();
    };
    rows_ = managementRows(myAllPenDataList_, settingOf, connectingTryMac_);
    fillTable();
}

void ManagementSplitViewController::tableRowReloader()
{
    // Only while this kind of panel is the one the main view shows.
    const auto* host = shell::rightItemOf(*this);
    // When another panel is shown, the records are not reread, but penListChanged is still posted.
    if (host && host->kind() == shell::storyboard::managementSVC) {
        seperateMyAllPenData();
        return;
    }
    services_.notifications.post(names::penListChanged);
}

std::optional<std::string> ManagementSplitViewController::shownMac(int row) const
{
    // Spacer rows have an empty mac, so they and out-of-range rows give no MAC and the button
    // actions return without doing anything.
    if (row < 0 || row >= static_cast<int>(rows_.size()) || rows_[static_cast<std::size_t>(row)].mac.empty())
        return std::nullopt;
    // The MAC is taken back from the shown form, not from the row's mac field.
    return shell::macPlainText(rows_[static_cast<std::size_t>(row)].displayMac);
}

void ManagementSplitViewController::disConnectPenButtonAction(int row)
{
    const auto mac = shownMac(row);
    // The alert is modal: the panel may be replaced while it is open; the command goes all the same.
    auto& notifications = services_.notifications;
    // A spacer row or Cancel sends nothing.
    if (!mac || !services_.alerts.showOkCancelAlert(shell::localized("Dialog_checkDisconnect")))
        return;
    notifications.post(names::mainSVCDisconnectPenAndPreventAutoConnect, {{std::string(keys::disconnectPenMac), *mac}});
}

void ManagementSplitViewController::connectPenButtonAction(int row)
{
    const auto mac = shownMac(row);
    if (!mac)
        return;
    // The post is queued and captures the notification center and a copy of the MAC, not the
    // panel, so it goes out even if the panel is gone by then.
    platform::postToMain([&notifications = services_.notifications, mac = *mac] {
        notifications.post(names::mainSVCDisconnectedPenTryConnect, {{std::string(keys::disconnectedPenMac), mac}});
    });
}

void ManagementSplitViewController::deregisterButtonAction(int row)
{
    const auto mac = shownMac(row);
    auto& notifications = services_.notifications;
    if (!mac || !services_.alerts.showOkCancelAlert(shell::localized("Dialog_checkUnRegister")))
        return;
    notifications.post(names::mainSVCDeregisterPen, {{std::string(keys::deregisterPenMac), *mac}});
}

void ManagementSplitViewController::tableViewSelectionDidChange(int row)
{
    if (row < 0 || row >= static_cast<int>(rows_.size())) {
        platform::trace("selected row is -1... return");
        return;
    }
    const ManagementRow& selected = rows_[static_cast<std::size_t>(row)];
    // Only connected rows open the pen information; disconnected and spacer rows are ignored.
    if (selected.type != TableRowType::Connected)
        return;
    // A copy, since the row belongs to this panel, which installPenInfo replaces.
    const std::string mac = selected.mac;
    services_.notifications.post(names::splitViewItemChangedToPenInfo, {{std::string(keys::mac), mac}});
    auto* host = shell::rightItemOf(*this);
    if (!host || !services_.views.hasMaker(shell::storyboard::penInfoSVC)) {
        platform::trace("no pen information panel to show... return");
        return;
    }
    // This panel goes with the change: nothing of it is touched after.
    installPenInfo(*host, mac);
}

void ManagementSplitViewController::deviceSearchButtonAction()
{
    // The sheet needs a visible window to present on.
    if (!window()->isVisible()) {
        platform::trace("ManagementSplitViewController has no window... return");
        return;
    }
    // The sheet is made in a deferred step with the panel as its parent; the step is skipped once
    // the panel is gone.
    later([](ManagementSplitViewController& panel) {
        auto* sheet = new PenRegisterViewController({panel.services_.central, panel.services_.notifications,
                                                     panel.services_.defaults, panel.services_.isPenExist},
                                                    &panel);
        // The busy bar tells of a search: none while the sheet says Bluetooth is off.
        panel.progressIndicator_->setHidden(sheet->isBluetoothUnavailable());
        connect(sheet, &PenRegisterViewController::bluetoothUnavailableChanged, &panel,
                [&panel](bool unavailable) { panel.progressIndicator_->setHidden(unavailable); });
        connect(sheet, &shell::Sheet::ended, &panel, &ManagementSplitViewController::registerSheetDidEnd);
        sheet->present();
    });
}

void ManagementSplitViewController::registerSheetDidEnd(shell::SheetResponse response)
{
    switch (response) {
    case shell::SheetResponse::Stop:
        // Stop rereads the records, so a pen registered through the sheet appears in the table.
        seperateMyAllPenData();
        break;
    case shell::SheetResponse::OK:
        break;
    case shell::SheetResponse::Cancel:
        // The pen the main view was connecting meanwhile is let go.
        if (connectingTryMac_ && penCommands_.letGoOfPen)
            penCommands_.letGoOfPen(*connectingTryMac_);
        break;
    default:
        platform::trace("PenRegisterViewController ended with", shell::rawValue(response));
        break;
    }
    // The busy bar hides on every response, including unknown ones.
    progressIndicator_->hide();
}

void ManagementSplitViewController::penDataTransferButtonAction()
{
    platform::trace("ManagementSplitViewController penDataTransferButtonAction");
}

void ManagementSplitViewController::testButtonAction()
{
    // Without the command nothing is gathered or sent.
    if (!penCommands_.requestStoredNoteLists)
        return;
    std::vector<std::string> connected;
    for (const auto& record : myAllPenDataList_)
        if (record.isConnected)
            connected.push_back(record.mac);
    penCommands_.requestStoredNoteLists(connected);
}

void ManagementSplitViewController::calibrationButtonAction()
{
    const auto dongles = services_.hub.connectedHIDDict();
    if (dongles.empty())
        return;
    // Only the first entry of the dongle map is used; a transport that is no HIDDongleController
    // opens nothing.
    auto controller = std::dynamic_pointer_cast<pen::dongle::HIDDongleController>(dongles.begin()->second.transport);
    if (!controller)
        return;
    auto* view = new HIDCalibrationViewController(services_.hub.shared_from_this());
    view->setHidController(std::move(controller));
    // Kept in a QPointer so seperateMyAllPenData can close the view when the dongle goes; the
    // pointer becomes null once the view is destroyed.
    calibrationView_ = view;
    view->present();
}

} // namespace quorvel::views
