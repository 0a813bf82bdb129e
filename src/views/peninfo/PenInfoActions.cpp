// The information panel's actions: disconnect, back, the rename and password sheets, the transfer of
// the pen's stored notes and the firmware update.
#include "views/peninfo/PenInfoSplitViewController.h"

#include "pen/hub/ZorPenHelper.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/window/Alerts.h"
#include "shell/Localization.h"
#include "shell/NamesAndKeys.h"
#include "shell/window/RightItemHost.h"
#include "shell/Settings.h"
#include "shell/window/Sheet.h"
#include "shell/window/StoryboardFactory.h"
#include "store/RegisteredPens.h"
#include "views/peninfo/PenFirmwareUpdateSheet.h"
#include "views/peninfo/PenSheetFields.h"

#include <QDir>
#include <QLabel>
#include <QUrl>

namespace quorvel::views {
namespace {
namespace names = shell::notification;
namespace keys = shell::userInfoKey;
using shell::SheetResponse;
} // namespace

void PenInfoSplitViewController::penDiscsonnctButtonAction()
{
    // Nothing happens unless the user confirms.
    if (!services_.alerts.showOkCancelAlert(shell::localized("Dialog_checkDisconnect")))
        return;
    services_.notifications.post(names::penSelectionShouldRemove);
    // The main view is told which pen to drop through the disconnectPenMac key, and not to
    // reconnect it on its own.
    services_.notifications.post(names::mainSVCDisconnectPenAndPreventAutoConnect,
                                 {{std::string(keys::disconnectPenMac), penInfoMac_}});
    // The right pane then goes back to the management panel, when it has a host.
    if (auto* host = shell::rightItemOf(*this))
        host->install(shell::storyboard::managementSVC);
}

void PenInfoSplitViewController::previousButtonAction()
{
    showManagementPanel();
}

void PenInfoSplitViewController::showManagementPanel()
{
    // The host deletes this panel later; the post below still runs on a live panel.
    if (auto* host = shell::rightItemOf(*this))
        host->install(shell::storyboard::managementSVC);
    services_.notifications.post(names::penSelectionShouldRemove);
}

void PenInfoSplitViewController::penSubNameChangeButtonAction()
{
    // Renaming needs the loaded pen data, whose sub-name fills the sheet.
    if (!isVisible() || !penInfoData_)
        return;
    QWidget* sheet = services_.views.makePenNameSettingVC();
    // The factory may return null; then there is no sheet.
    if (!sheet)
        return;
    setPenNameSheetFields(*sheet, penInfoMac_, penInfoData_->subName);
    shell::presentSheet(sheet, *this, [this](SheetResponse response) { penNameSheetDidEnd(response); });
}

void PenInfoSplitViewController::penNameSheetDidEnd(SheetResponse response)
{
    if (response == SheetResponse::OK) {
        // Re-read from the store for this account so the field shows the saved name. A pen that is
        // no longer stored returns here without refreshing the panel.
        penInfoData_ = store::getMyPen(penInfoMac_, lastLoginAccount_);
        if (!penInfoData_)
            return;
        outlets_.penSubNameTextField->setText(QString::fromStdString(penInfoData_->subName));
        services_.notifications.post(names::penNameChanged, {{std::string(keys::mac), penInfoData_->mac}});
        queueLocalizedToast("Dialog_nameChangeSuccess");
    }
    // Every response, Cancel included, refreshes the panel.
    initViewUI();
}

void PenInfoSplitViewController::passwordChangeButtonAction()
{
    if (!isVisible())
        return;
    QWidget* sheet = services_.views.makePasswordSettingVC();
    if (!sheet)
        return;
    setPasswordSheetFields(*sheet, penInfoMac_);
    shell::presentSheet(sheet, *this, [this](SheetResponse response) { passwordSettingSheetDidEnd(response); });
}

void PenInfoSplitViewController::passwordSettingSheetDidEnd(SheetResponse response)
{
    // Abort: the user stopped using a password; that has no toast.
    if (response == SheetResponse::OK)
        queueLocalizedToast("Dialog_passwordChangeSuccess");
    initViewUI();
}

void PenInfoSplitViewController::penOfflineDataButtonAction()
{
    // Refreshed first, so a click that comes after the stored data went away only updates the
    // button.
    updateOfflineDataButton();
    if (!isVisible() || !isOfflineDataAvailable())
        return;
    QWidget* sheet = services_.views.makePenOfflineDataTransferVC();
    if (!sheet)
        return;
    // The pens to transfer are this pen alone.
    setOfflineDataSheetFields(*sheet, penInfoMac_, {penInfoMac_});
    shell::presentSheet(sheet, *this, [this](SheetResponse) { initViewUI(); });
}

void PenInfoSplitViewController::downloadPenFirmware()
{
    // Without a location there is no address to fetch.
    if (fwServerLoc_.empty()) {
        platform::trace("fwServerLoc is empty... return");
        return;
    }
    // While firmwareSheet_ still points to a sheet, a second click is ignored.
    if (firmwareSheet_) {
        platform::trace("a firmware update is running... return");
        return;
    }
    // The base address and the location are joined as they are.
    const QUrl url(QString::fromStdString(services_.firmwareUpdateBaseURLString + fwServerLoc_));
    // services_.network is a pointer and may be null.
    if (!url.isValid() || !services_.network) {
        platform::trace("firmware download: no address or network... return");
        return;
    }
    // The confirmation names the offered version.
    if (!services_.alerts.showOkCancelAlert(
            shell::localized("PenFirmware_confirm").arg(QString::fromStdString(fwServerVer_))))
        return;
    // The account's recording folder, as the maker's program used; the system's temporary folder
    // for a user who never chose one. The image is held in a file of its own there.
    const auto destination = shell::tavoPenDataDestination(services_.defaults);
    const QString folder = destination ? QString::fromStdString(destination->string()) : QDir::tempPath();
    // The offer is built from the panel's model, version, location and size; the download rejects
    // a size outside 1 B to 64 MiB.
    auto* sheet = new PenFirmwareUpdateSheet({services_.hub, *services_.network, services_.scheduler, services_.alerts},
                                             {penInfoMac_, {deviceName_, fwServerVer_, fwServerLoc_, fwServerSize_},
                                              url, folder},
                                             this);
    // Set before presenting, so a click during the presentation is refused.
    firmwareSheet_ = sheet;
    shell::presentSheet(sheet, *this, [this](SheetResponse) { initViewUI(); });
    // Started after presentSheet, as start() requires.
    sheet->start();
}

} // namespace quorvel::views
