#pragma once

#include "platform/NotificationCenter.h"
#include "store/files/TavoVolumes.h"
#include "views/quickaccess/ConnectingAnimation.h"
#include "views/quickaccess/QuickAccessPorts.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QFrame;
class QLabel;
class QTableView;

namespace quorvel::platform {
class UserDefaults;
}
namespace quorvel::pen {
class ZorPenHelper;
}
namespace quorvel::shell {
class BridgeServer;
class LiveStrokeInput;
class OnlyCursorChangeButton;
class TrackingBox;
class TrackingTextField;
class VolumeWatcher;
}

namespace quorvel::views {

class QuickAccessSplitViewController;

// What the panel reaches beyond itself: the program's shared services in main(), fakes in tests.
struct QuickAccessServices {
    platform::NotificationCenter& notifications;
    platform::UserDefaults& defaults;
    // Runs its timers on the GUI thread.
    platform::Scheduler& scheduler;
    pen::ZorPenHelper& hub;
    const store::TavoStorageSource& storage;
    shell::VolumeWatcher& volumes;
    shell::BridgeServer& bridge;
    // This panel's own live-stroke handler, so the strokes being written live as long as the panel;
    // without one the dots are dropped.
    std::shared_ptr<shell::LiveStrokeInput> liveStrokes;
    // The pens list and the boxes' actions over the panel's outlets; stand-ins that do nothing without.
    std::function<std::unique_ptr<QuickAccessPenList>(QuickAccessSplitViewController&)> makePenList;
    std::function<std::unique_ptr<QuickAccessBoxActions>(QuickAccessSplitViewController&)> makeBoxActions;
    // Whether the synchronisation waits for a new sign-in, and the sign-out that leads to one; without
    // them the panel never offers it.
    std::function<bool()> isSignInNeeded;
    std::function<void()> signInAgain;
};

// The views of the panel, from top to bottom, for the pens list and the boxes' looks.
struct QuickAccessOutlets {
    QWidget* aboveQuorvelBoxView = nullptr;
    shell::TrackingBox* smartPenBox = nullptr;
    QLabel* smartPenImageView = nullptr;
    QLabel* smartPenTextField = nullptr;
    QLabel* penConnectImageView = nullptr;
    QLabel* penCountTextField = nullptr;
    QTableView* tableView = nullptr;  // its own scroll view
    QWidget* aboveTavoBoxView = nullptr;
    shell::TrackingBox* tavoBox = nullptr;
    QLabel* tavoImageView = nullptr;
    QLabel* tavoTextField = nullptr;
    QWidget* aboveDividerBoxView = nullptr;
    QWidget* aboveSettingBoxView = nullptr;
    shell::TrackingBox* settingBox = nullptr;
    QLabel* settingImageView = nullptr;
    QLabel* settingTextField = nullptr;
    QLabel* synchrnoizeErrorNoticeImageView = nullptr;
    shell::OnlyCursorChangeButton* signInAgainButton = nullptr;  // under the settings box
    QWidget* aboveCSCenterBoxView = nullptr;
    shell::TrackingBox* csCenterBox = nullptr;
    QLabel* csCenterImageView = nullptr;
    QLabel* csCenterTextField = nullptr;
    QWidget* belowCSCenterBoxView = nullptr;
    QFrame* ombrithBox = nullptr;
    shell::TrackingTextField* ombrithTextField = nullptr;
    QLabel* ombrithLogoImageView = nullptr;
    shell::OnlyCursorChangeButton* ombrithHelpButton = nullptr;
};

// The left item of the main view: the pens box with the connected pens, the recording-device box,
// the settings, customer-service and link boxes. Made once per main view (per sign-in), it starts the
// browser bridge, takes the pens' live dots for the live-stroke handler, follows the recording
// device's mounts, and shows the connecting animation, the sync-error icon (with "Sign in again" when
// only a new sign-in mends it) and the link logo.
// Its state is touched on the GUI thread only.
class QuickAccessSplitViewController final : public QWidget {
    Q_OBJECT
public:
    static constexpr std::uint16_t webSocketPort = 8899;

    explicit QuickAccessSplitViewController(QuickAccessServices services, QWidget* parent = nullptr);
    ~QuickAccessSplitViewController() override;

    const QuickAccessOutlets& outlets() const { return outlets_; }
    // The account signed in when the panel was made, "Guest" for none.
    const std::string& lastLoginAccount() const { return lastLoginAccount_; }
    FocusedQuickAccessBox focusedBox() const { return focusedBox_; }
    void setFocusedBox(FocusedQuickAccessBox box) { focusedBox_ = box; }
    const std::optional<store::ZorStorageInfoData>& zorStorageData() const { return zorStorageData_; }
    bool isTavoConnected() const { return isTavoConnected_; }
    bool isClientConnected() const { return isClientConnected_; }
    QuickAccessPenList& penList() { return *penList_; }
    QuickAccessBoxActions& boxActions() { return *boxActions_; }

    void setLeftPanelTitles();
    void setSyncErrorIconHidden(bool hidden);
    void setOmbrithLogo(std::string_view imageName, std::string_view textColorName);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildOutlets();
    void retranslate();
    void viewDidLoad();
    void viewWillAppear();
    void viewWillDisappear();
    void installBoxClickGestures();
    void installObservers();
    // Runs the handler on the GUI thread: at once when posted there, else on its next turn.
    void observe(std::string_view name, std::function<void(const platform::Notification&)> handler);
    // Runs `step` on the next turn of the GUI thread, while the panel exists.
    void nextTurn(std::function<void(QuickAccessSplitViewController&)> step);
    void installDotDelegate();
    void didMount(const store::MountedVolume& volume);
    void didUnMount(const store::MountedVolume& volume);
    void setTavoConnectedState();
    void setTavoDisconnectedState();
    void applyLogoRule();
    void showConnectingImage(int image);

    QuickAccessServices services_;
    const std::string lastLoginAccount_;
    // Closures that may outlive the panel (posts, the dot closure) hold it weakly through this.
    std::shared_ptr<QuickAccessSplitViewController*> alive_;
    QuickAccessOutlets outlets_;
    std::unique_ptr<QuickAccessPenList> penList_;
    std::unique_ptr<QuickAccessBoxActions> boxActions_;
    ConnectingAnimation connectingAnimation_;
    std::vector<platform::ScopedObserver> observers_;
    bool ombrithBoxTracked_ = false;
    FocusedQuickAccessBox focusedBox_ = FocusedQuickAccessBox::None;
    std::optional<store::ZorStorageInfoData> zorStorageData_;
    bool isTavoConnected_ = false;
    bool isClientConnected_ = false;
};

} // namespace quorvel::views
