#pragma once

#include "platform/NotificationCenter.h"
#include "shell/ServiceConstants.h"
#include "shell/window/ToastMessageView.h"
#include "store/records/MyPenListData.h"
#include "views/peninfo/PenFirmwareOffer.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLabel;
class QLineEdit;
class QNetworkAccessManager;
class QPushButton;

namespace quorvel::platform {
class Scheduler;
class UserDefaults;
}
namespace quorvel::pen {
class ZorPenHelper;
}
namespace quorvel::shell {
class Alerts;
class CredentialStore;
class RightItemHost;
class StoryboardFactory;
}

namespace quorvel::views {

// What the information panel reaches beyond itself: the program's shared services in main(), fakes in tests.
struct PenInfoServices {
    platform::NotificationCenter& notifications;
    platform::UserDefaults& defaults;
    // Runs the toasts' and the firmware download's timers on the GUI thread.
    platform::Scheduler& scheduler;
    pen::ZorPenHelper& hub;
    shell::CredentialStore& credentials;
    shell::Alerts& alerts;
    // Makes the rename, password and stored-notes sheets.
    const shell::StoryboardFactory& views;
    // The program's one access manager on the GUI thread; none: the firmware start stops before its request.
    QNetworkAccessManager* network = nullptr;
    std::string firmwareUpdateBaseURLString;
    // The maker's firmware list; none: no update is offered.
    PenFirmwareLookUp findFirmware;
};

// The views of the panel; tests find them by these names as well.
struct PenInfoOutlets {
    QLabel* penSubNameTextField = nullptr;
    QLabel* penNameTextField = nullptr;
    QLabel* penMacAddressTextField = nullptr;
    QLabel* batteryLevelTextField = nullptr;
    QLabel* batteryLevelImageView = nullptr;
    QLabel* storageSpacePercentageTextField = nullptr;
    QLabel* storageSpaceImageView = nullptr;
    QLabel* storageSpaceInnerImagePercentageTextField = nullptr;
    QLabel* firmwareVersionTextField = nullptr;
    QPushButton* firmwareUpdateButton = nullptr;
    QLabel* newFirmwareVersionExistImageView = nullptr;
    QLineEdit* passwordSettingSecureTextField = nullptr;
    QPushButton* penSubNameChangeButton = nullptr;
    QPushButton* passwordChangeButton = nullptr;
    QPushButton* previousButton = nullptr;
    QPushButton* penDisconnectButton = nullptr;
    QPushButton* penOfflineDataButton = nullptr;
};

// The right panel while one registered pen is chosen: its name, MAC address, battery, storage use,
// firmware version and whether a password is stored, with rename, password change, disconnect, back,
// the transfer of its stored notes and the firmware update that the maker's list offers for it. Made fresh for every choice (its creator
// sets penInfoMac before it shows) and filled each time it is shown and after each sheet. GUI thread.
class PenInfoSplitViewController final : public QWidget {
    Q_OBJECT
public:
    explicit PenInfoSplitViewController(PenInfoServices services, QWidget* parent = nullptr);
    ~PenInfoSplitViewController() override;

    const std::string& penInfoMac() const { return penInfoMac_; }
    void setPenInfoMac(std::string mac) { penInfoMac_ = std::move(mac); }
    // The firmware the maker's list offers for this pen (set from the list once the pen is shown
    // connected); the Update button is enabled only with one.
    void setFirmwareSource(const std::optional<PenFirmwareOffer>& offer);
    const std::optional<store::MyPenListData>& penInfoData() const { return penInfoData_; }
    const std::string& lastLoginAccount() const { return lastLoginAccount_; }
    const PenInfoOutlets& outlets() const { return outlets_; }
    shell::ToastMessageView* toastMessageView() const { return toastMessageView_; }

    void initViewUI();
    void updateBatteryLevelUI();
    void reloadBatteryAndSelectPen();
    void downloadPenFirmware();

    // The buttons' actions.
    void penDiscsonnctButtonAction();
    void firmwareUpdateButtonAction() { downloadPenFirmware(); }
    void penSubNameChangeButtonAction();
    void passwordChangeButtonAction();
    void previousButtonAction();
    void penOfflineDataButtonAction();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildOutlets();
    void retranslate();
    void viewWillAppear();
    void showManagementPanel();
    void penNameSheetDidEnd(shell::SheetResponse response);
    void passwordSettingSheetDidEnd(shell::SheetResponse response);
    void lookUpFirmware(const std::string& model, const std::string& penVersion);
    void updateFirmwareButton();
    // The toast of a key on the panel's window, on the next turn of the GUI thread.
    void queueLocalizedToast(std::string_view key);
    // The stored-notes transfer needs the pen connected and authorised.
    bool isOfflineDataAvailable() const;
    void updateOfflineDataButton();
    // Runs `step` on the next turn of the GUI thread, while the panel exists.
    void nextTurn(std::function<void(PenInfoSplitViewController&)> step);

    PenInfoServices services_;
    const std::string lastLoginAccount_;
    std::shared_ptr<PenInfoSplitViewController*> alive_;
    PenInfoOutlets outlets_;
    std::vector<platform::ScopedObserver> observers_;
    QPointer<shell::ToastMessageView> toastMessageView_;
    QPointer<QWidget> firmwareSheet_;
    bool firmwareAsked_ = false;
    std::string deviceName_;
    std::string fwServerVer_;
    std::string fwServerLoc_;
    std::int64_t fwServerSize_ = 0;
    std::string penInfoMac_;
    std::optional<store::MyPenListData> penInfoData_;
};

// The view factory makes "penInfoSVC" panels with these services from now on.
void registerPenInfoMaker(shell::StoryboardFactory& views, PenInfoServices services);

// A new information panel for the pen `mac` in the main view's right item.
void installPenInfo(shell::RightItemHost& host, const std::string& mac);

} // namespace quorvel::views
