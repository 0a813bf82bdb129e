/*
 * Drives the device panel. Mounts, unmounts and viewWillAppear lead to tavoConnected or to the
 * no-device state; these read the device's storage list, version file and firmware list into
 * `state_`, then run `changed_` so the widget redraws. The user-defaults flags
 * isTavoDataInitialized and isTavoDataTransfered carry results between these steps and decide
 * which buttons are enabled. The wipe, import and firmware actions confirm with a modal alert,
 * then hand their work to DeviceDataFolders, the import-sheet presenter or FirmwareDownloads.
 * `alive_` points at this object; deferred steps and callbacks hold it weakly and do nothing once
 * the destructor resets it.
 */
#include "recorder/panel/DevicePanelLogic.h"

#include "platform/MainQueue.h"
#include "platform/QtMainDispatcher.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "recorder/device/VersionFile.h"
#include "recorder/import/DeviceWipe.h"
#include "recorder/panel/DeviceDataFolders.h"
#include "recorder/panel/FirmwareDownloads.h"
#include "recorder/panel/FirmwareNames.h"
#include "shell/window/Alerts.h"
#include "shell/Localization.h"
#include "shell/NamesAndKeys.h"
#include "store/files/FileManagerHelper.h"

namespace fs = std::filesystem;
using quorvel::platform::trace;
using quorvel::shell::localized;

namespace quorvel::recorder {
namespace {
namespace keys = shell::defaultsKey;
} // namespace

DevicePanelLogic::DevicePanelLogic(DevicePanelServices services, ImportSheetPresenter presentImportSheet,
                                   std::function<void()> changed)
    : services_(std::move(services))
    , presentImportSheet_(std::move(presentImportSheet))
    , changed_(std::move(changed))
    , firmware_(services_.network, QUrl(QString::fromStdString(services_.firmwareListUrl)))
    , alive_(std::make_shared<DevicePanelLogic*>(this))
{
    // Once for the panel's life. Posted from whichever thread wiped; the flag is written on the main
    // thread, and only while the panel lives.
    initializedObserver_ = platform::observeOnMain(
        services_.notifications, std::string(store::TavoDataInitialized), alive_,
        [this](const platform::Notification& note) {
            // A note without the removed key, or with a value that is not a bool, counts as a
            // successful removal. So a bare "TavoDataInitialized" sets the flag to true.
            const auto entry = note.userInfo.find(store::TavoDataRemovedKey);
            tavoInitialized(entry == note.userInfo.end() || platform::valueAs<bool>(entry->second).value_or(true));
        });
}

// The observer goes first so no notification arrives mid-teardown. Resetting `alive_` then makes
// every queued step and pending callback find its weak pointer expired.
DevicePanelLogic::~DevicePanelLogic()
{
    initializedObserver_.reset();
    alive_.reset();
}

// The step runs after the current call has returned, on a later turn of the main queue. If the
// panel is destroyed before then, the step is dropped.
void DevicePanelLogic::queue(void (DevicePanelLogic::*step)())
{
    platform::postToMain([alive = std::weak_ptr(alive_), step] {
        if (const auto self = alive.lock())
            ((*self)->*step)();
    });
}

// Returns a copy of the first volume record. It returns nothing when the list was never read or
// came back empty, and every action stops in that case.
std::optional<store::ZorStorageInfoData> DevicePanelLogic::firstRecord() const
{
    if (!zorStorageInfoData_ || zorStorageInfoData_->empty())
        return std::nullopt;
    return zorStorageInfoData_->front();
}

// When the device is already mounted, the panel refreshes at once; otherwise the no-device box is
// shown on a later turn.
void DevicePanelLogic::viewWillAppear()
{
    if (services_.storage.isTavoVolumeMounted())
        tavoConnected();
    else
        queue(&DevicePanelLogic::showNoTavoState);
}

// The flag is cleared for the new mount. The queued showTavoExistState later sets it again from
// whether the folders hold a file.
void DevicePanelLogic::didMount(const store::MountedVolume& volume)
{
    if (!store::isTavoVolume(volume))
        return;
    services_.defaults.set(keys::isTavoDataInitialized, false);
    tavoConnected();
}

void DevicePanelLogic::didUnMount(const store::MountedVolume& volume)
{
    if (store::isTavoVolume(volume))
        queue(&DevicePanelLogic::showNoTavoState);
}

// Storage, version and firmware are read now, but the box switch and the flag checks wait for the
// queued step. The list read here is read once more by tavoDataExistChecker.
void DevicePanelLogic::tavoConnected()
{
    if (services_.loadBookmarks)
        services_.loadBookmarks();
    // After the rest of this refresh: the boxes switch and the flags are found once the texts stand.
    queue(&DevicePanelLogic::showTavoExistState);
    zorStorageInfoData_ = services_.storage.tavoStorageInfoList();
    const auto first = firstRecord();
    // Without a record, the queued state switch still runs, but storage, version and the firmware
    // check keep their old values.
    if (!first) {
        trace("tavoConnected: zorStorageInfoData is nil... return");
        return;
    }
    state_.storage = storageDisplay(first->totalSize, first->freeSize);
    readTavoVersionFile(first->filePath);
    // readTavoVersionFile keeps the previous `firmwareVersion` when the file cannot be read or
    // parsed, so the check then compares against that older value.
    tavoFirmwarLatestVersionChecker(state_.firmwareVersion);
    changed_();
}

void DevicePanelLogic::showTavoExistState()
{
    state_.deviceShown = true;
    // An empty function counts as available.
    state_.conversionAvailable = !services_.conversionAvailable || services_.conversionAvailable();
    // Order matters. The checker sets both flags first, and the account step reads
    // isTavoDataTransfered. updateDataInitButton then overrides the wipe button from
    // isTavoDataInitialized alone, so in the device box a guest account can still have the wipe
    // button enabled.
    tavoDataExistChecker();
    updateDataButtonsByAccount();
    updateDataInitButton();
    changed_();
}

// updateDataInitButton is not called here, so the wipe button keeps the value the account step
// gave it.
void DevicePanelLogic::showNoTavoState()
{
    state_.deviceShown = false;
    tavoDataExistChecker();
    updateDataButtonsByAccount();
    changed_();
}

// Both flags take the same answer, so an empty folder counts as both wiped and imported. Without a
// record, both flags keep their last values.
void DevicePanelLogic::tavoDataExistChecker()
{
    zorStorageInfoData_ = services_.storage.tavoStorageInfoList();
    const auto first = firstRecord();
    if (!first) {
        trace("tavoDataExistChecker: zorStorageInfoData is nil... return");
        return;
    }
    const bool empty = services_.folders.isTavoDirectoryEmpty(store::folderPath(first->filePath));
    services_.defaults.set(keys::isTavoDataInitialized, empty);
    services_.defaults.set(keys::isTavoDataTransfered, empty);
}

// Without a stored account, both buttons keep their state. The guest account, or data already
// imported, disables both.
void DevicePanelLogic::updateDataButtonsByAccount()
{
    const auto account = services_.defaults.stringForKey(keys::lastLoginAccount);
    if (!account) {
        trace("updateDataButtonsByAccount: lastLoginAccount is nil... return");
        return;
    }
    const bool off = services_.defaults.boolForKey(keys::isTavoDataTransfered) || *account == shell::Guest;
    state_.dataInitEnabled = !off;
    state_.dataTransferEnabled = !off;
}

void DevicePanelLogic::updateDataInitButton()
{
    state_.dataInitEnabled = !services_.defaults.boolForKey(keys::isTavoDataInitialized);
}

// The value is written through at once, since the notification may come after a wipe the panel did
// not start.
void DevicePanelLogic::tavoInitialized(bool removed)
{
    services_.defaults.set(keys::isTavoDataInitialized, removed);
    services_.defaults.synchronize();
}

void DevicePanelLogic::tavoDisconnectButtonAction()
{
    const auto first = firstRecord();
    if (!first) {
        trace("tavoDisconnectButtonAction: zorStorageInfoData is nil... return");
        return;
    }
    services_.eject(store::folderPath(first->filePath));
}

// The alert is modal, and the panel can be destroyed while it is open, so `alive` is checked
// before anything else is touched.
void DevicePanelLogic::tavoDataInitButtonAction()
{
    const std::weak_ptr alive(alive_);
    if (!services_.alerts.showOkCancelAlert(localized("Dialog_Tavo_removeAllData")) || alive.expired())
        return;
    const auto first = firstRecord();
    if (!first) {
        trace("tavoDataInitButtonAction: zorStorageInfoData is nil... return");
        return;
    }
    // Only the device's own folder, still mounted where it was found: never what took its place.
    const fs::path root = store::folderPath(first->filePath);
    // The root is checked against the current mounts at the moment of confirmation, not when the
    // list was read.
    if (!isStillDeviceMount(root, 0, services_.mounts())) {
        trace("tavoDataInitButtonAction: not a device mount any more:", root.string());
        services_.alerts.showAlert(localized("Dialog_Tavo_removeAllData_failed"));
        return;
    }
    // The flag is set before the result is known. tavoConnected, run on completion, recomputes it
    // from whether the folders hold a file.
    services_.defaults.set(keys::isTavoDataTransfered, true);
    services_.folders.initTavoDirectory(root, [alive](bool removed) {
        if (const auto self = alive.lock())
            (*self)->tavoDataRemoved(removed);
    });
}

// The failure alert is modal, so the panel may be gone after it. The panel refreshes after a
// failure as well as after a success, because part of the data may have been removed.
void DevicePanelLogic::tavoDataRemoved(bool removed)
{
    if (!removed) {
        const std::weak_ptr alive(alive_);
        services_.alerts.showAlert(localized("Dialog_Tavo_removeAllData_failed"));
        if (alive.expired())
            return;
    }
    tavoConnected();
}

// Deferred, so the confirmation and the sheet open after the button's event handler has returned.
void DevicePanelLogic::tavoDataTransferButtonAction()
{
    queue(&DevicePanelLogic::presentImportSheet);
}

void DevicePanelLogic::presentImportSheet()
{
    const std::weak_ptr alive(alive_);
    if (!services_.alerts.showOkCancelAlert(localized("Dialog_Tavo_checkTransfer")) || alive.expired())
        return;
    const auto first = firstRecord();
    if (!first) {
        trace("tavoDataTransferButtonAction: zorStorageInfoData is nil... return");
        return;
    }
    // The sheet's callback holds the panel weakly, so a response after the panel is gone is
    // ignored.
    const bool presented = presentImportSheet_(*first, [alive](shell::SheetResponse response) {
        if (const auto self = alive.lock())
            (*self)->handleDataTransferSheetResponse(response);
    });
    if (!presented)
        trace("tavoDataTransferButtonAction: window is nil... return");
}

// Any response other than OK is only traced. The flag and the sync timer stay unchanged.
void DevicePanelLogic::handleDataTransferSheetResponse(shell::SheetResponse response)
{
    if (response != shell::SheetResponse::OK) {
        trace("handleDataTransferSheetResponse:", shell::rawValue(response));
        return;
    }
    services_.defaults.set(keys::isTavoDataTransfered, true);
    services_.defaults.synchronize();
    // The sync timer restarts only when automatic synchronization is on.
    if (services_.defaults.boolForKey(keys::isAutoSynchronizeOn))
        services_.notifications.post(shell::notification::restartInkServerSyncTimer);
    tavoConnected();
}

void DevicePanelLogic::readTavoVersionFile(const QString& filePath)
{
    const auto text = recorder::readTavoVersionFile(store::folderPath(filePath));
    if (!text)
        return;
    if (auto version = tavoVersionTextFileParser(*text))
        state_.firmwareVersion = std::move(*version);
}

// The answer kinds lead to different results. No answer leaves the badge as it was. A failed or
// undecodable answer clears the offer. A decoded list replaces `firmwareInfoData_`. For example, a
// device at "1.3" with the list at "1.2" gets the offer.
void DevicePanelLogic::tavoFirmwarLatestVersionChecker(const std::string& currentVersion)
{
    // The client drops this request with the panel, so the answer never outlives it.
    firmware_.requestFirmwareList([this, currentVersion](FirmwareListAnswer answer) {
        if (answer.kind == FirmwareListAnswer::Kind::noAnswer)
            return;
        if (answer.kind != FirmwareListAnswer::Kind::decoded) {
            setFirmwareUpdateState(false);
            return;
        }
        firmwareInfoData_ = std::move(answer.list);
        const auto entry = firmwareInfoData_->find(store::tavoModelCode);
        if (entry == firmwareInfoData_->end()) {
            trace("tavoFirmwarLatestVersionChecker: no entry for", store::tavoModelCode);
            setFirmwareUpdateState(false);
            return;
        }
        // Any other version is offered, an older one too: the maker's list decides.
        setFirmwareUpdateState(entry->second.common.version != currentVersion);
    });
}

void DevicePanelLogic::setFirmwareUpdateState(bool offered)
{
    state_.firmwareOffered = offered;
    changed_();
}

// Uses the list from the last decoded answer; without one, or without this model's entry, the
// button does nothing after the confirmation.
void DevicePanelLogic::firmwareUpdateButtonAction()
{
    const std::weak_ptr alive(alive_);
    if (!services_.alerts.showOkCancelAlert(localized("Dialog_Tavo_confirmFWUpdate")) || alive.expired())
        return;
    if (!firmwareInfoData_)
        return;
    const auto entry = firmwareInfoData_->find(store::tavoModelCode);
    if (entry == firmwareInfoData_->end())
        return;
    const auto first = firstRecord();
    if (!first) {
        trace("firmwareUpdateButtonAction: zorStorageInfoData is nil... return");
        return;
    }
    const Common& common = entry->second.common;
    const auto url = firmwareFileUrl(services_.firmwareBaseUrl, common.location);
    if (!url) {
        trace("firmwareUpdateButtonAction: refused location", common.location);
        services_.alerts.showAlert(localized("Dialog_Taveo_FWUpdate_Failed"));
        return;
    }
    // The download belongs to the program: it goes on, and alerts, when this panel is gone.
    platform::postToMain([&downloads = services_.downloads, url = *url, root = store::folderPath(first->filePath),
                          size = common.size] { downloads.downloadTavoFirmware(url, root, size); });
}

} // namespace quorvel::recorder
