#pragma once

#include "platform/NotificationCenter.h"
#include "recorder/panel/FirmwareList.h"
#include "recorder/panel/StorageDisplay.h"
#include "recorder/panel/TavoFirmwareClient.h"
#include "shell/ServiceConstants.h"
#include "store/files/TavoVolumes.h"

#include <QString>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QNetworkAccessManager;

namespace quorvel::platform {
class UserDefaults;
}
namespace quorvel::shell {
class Alerts;
class VolumeWatcher;
}

namespace quorvel::recorder {

class DeviceDataFolders;
class FirmwareDownloads;

// What the device panel shows; the panel's widget puts it on screen as it is.
struct DevicePanelState {
    bool deviceShown = false;          // the device's box, else the box that says there is none
    bool dataInitEnabled = true;       // the wipe button
    bool dataTransferEnabled = true;   // the import button
    std::optional<StorageDisplay> storage;
    std::string firmwareVersion;       // the device's, as its version file says; shown as plain text
    bool firmwareOffered = false;      // the badge and an enabled download button, else neither
    bool conversionAvailable = true;   // else a line says the recordings cannot be converted
};

// What the device panel works with; every reference outlives the panel.
struct DevicePanelServices {
    platform::UserDefaults& defaults;
    platform::NotificationCenter& notifications;
    const store::TavoStorageSource& storage;
    // The system's mounts, asked when a wipe is confirmed.
    std::function<std::vector<store::MountedVolume>()> mounts;
    shell::VolumeWatcher& volumes;
    DeviceDataFolders& folders;
    // Restores the kept consent to read the device's volume.
    std::function<void()> loadBookmarks;
    std::function<void(const std::filesystem::path& root)> eject;
    QNetworkAccessManager& network;
    std::string firmwareListUrl;  // the release list
    std::string firmwareBaseUrl;  // where the list's locations lie
    FirmwareDownloads& downloads;
    shell::Alerts& alerts;
    // Whether the device's recordings can be converted (the media plugin is there); asked as the
    // device's box shows.
    std::function<bool()> conversionAvailable = [] { return true; };
};

// The recording-device panel's decisions: its two states (no device, device present), the storage,
// version and firmware it shows, the flags "isTavoDataInitialized" and "isTavoDataTransfered", and
// its four actions (import, wipe, eject, firmware download). The widget forwards its events here and
// shows `state()` whenever `changed` runs. Steps the panel queues run on the main thread only while
// the panel lives. Main thread.
class DevicePanelLogic {
public:
    // Opens the import sheet for the volume over the panel's window, reporting how it ended; false
    // when the panel has no window.
    using ImportSheetPresenter =
        std::function<bool(const store::ZorStorageInfoData& volume, std::function<void(shell::SheetResponse)> ended)>;

    DevicePanelLogic(DevicePanelServices services, ImportSheetPresenter presentImportSheet, std::function<void()> changed);
    ~DevicePanelLogic();
    DevicePanelLogic(const DevicePanelLogic&) = delete;
    DevicePanelLogic& operator=(const DevicePanelLogic&) = delete;

    const DevicePanelState& state() const { return state_; }
    const std::optional<std::vector<store::ZorStorageInfoData>>& zorStorageInfoData() const { return zorStorageInfoData_; }
    const std::optional<FirmwareInfoData>& firmwareInfoData() const { return firmwareInfoData_; }
    bool isCheckingFirmware() const { return firmware_.isRunning(); }

    // Each time the panel is about to be shown.
    void viewWillAppear();
    void didMount(const store::MountedVolume& volume);
    void didUnMount(const store::MountedVolume& volume);

    void tavoDisconnectButtonAction();
    void tavoDataInitButtonAction();
    void tavoDataTransferButtonAction();
    void firmwareUpdateButtonAction();
    void handleDataTransferSheetResponse(shell::SheetResponse response);

private:
    void tavoConnected();
    void showTavoExistState();
    void showNoTavoState();
    void tavoDataExistChecker();
    void updateDataButtonsByAccount();
    void updateDataInitButton();
    void tavoInitialized(bool removed);
    void tavoDataRemoved(bool removed);
    void readTavoVersionFile(const QString& filePath);
    void tavoFirmwarLatestVersionChecker(const std::string& currentVersion);
    void setFirmwareUpdateState(bool offered);
    void presentImportSheet();
    std::optional<store::ZorStorageInfoData> firstRecord() const;
    // Runs `step` on the main thread later, if the panel still lives then.
    void queue(void (DevicePanelLogic::*step)());

    DevicePanelServices services_;
    ImportSheetPresenter presentImportSheet_;
    std::function<void()> changed_;
    DevicePanelState state_;
    std::optional<std::vector<store::ZorStorageInfoData>> zorStorageInfoData_;
    std::optional<FirmwareInfoData> firmwareInfoData_;
    TavoFirmwareClient firmware_;
    std::shared_ptr<DevicePanelLogic*> alive_;
    platform::ScopedObserver initializedObserver_;
};

} // namespace quorvel::recorder
