#pragma once

#include "app/RightPanelHost.h"
#include "app/connection/CoordinatorPorts.h"
#include "platform/NotificationCenter.h"

#include <QDBusConnection>
#include <QPointer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QSplitter;

namespace quorvel::platform {
class Clock;
class Scheduler;
class UserDefaults;
}
namespace quorvel::pen {
class OfflineDataHelper;
class ZorPenHelper;
}
namespace quorvel::pen::ble {
class CentralHelper;
}
namespace quorvel::shell {
class Alerts;
class SoundOutput;
class CredentialStore;
class StoryboardFactory;
class Synchronizer;
}

namespace quorvel::app {

class CoordinatorDriver;
class MainViewTimers;
class SleepWatcher;

// What the main view reaches beyond itself: the program's shared services in main(), fakes in tests.
struct MainViewServices {
    pen::ble::CentralHelper& central;
    pen::ZorPenHelper& hub;
    // Runs its timers on the main thread.
    platform::Scheduler& scheduler;
    const platform::Clock& clock;
    platform::UserDefaults& defaults;
    platform::NotificationCenter& notifications;
    PenRecords& records;
    shell::Synchronizer& synchronizer;
    shell::CredentialStore& credentials;
    shell::Alerts& alerts;
    shell::SoundOutput& sounds;
    std::filesystem::path dataFolder;
    QDBusConnection systemBus;
    // Makes the right panels and the password sheet.
    const shell::StoryboardFactory& views;
    // The left quick-access panel; an empty stand-in without one.
    std::function<QWidget*()> makeQuickAccessPanel;
    // The maker's notice, "" for none; `done` may run on any thread.
    std::function<void(std::function<void(std::string notice)> done)> getNoticeMessage;
    std::function<std::vector<std::string>(std::string_view account)> connectedPenMacs;
    std::function<bool(std::string_view account)> hasUserHandle;
    // Disconnects the account's pens, marks them and shows "all pens disconnected" (queued).
    std::function<void(std::string_view account)> disconnectAllPen;
    // The status item's menu of the main view.
    std::function<void()> makeStatusBarMenu;
    // The account pop-up for the signed-in account or the guest; none without one.
    std::function<QWidget*(const std::string& account)> makeAccountPopUp;
    // Holds the management panel's stored note and page lists; none: no request.
    std::shared_ptr<pen::OfflineDataHelper> offlineData = nullptr;
};

// The main window's content while an account or the guest is signed in: the quick-access panel
// and the right panel. Each time it is shown it takes the central and scans, follows sleep and
// wake, prepares the data folders, starts the battery poll and (for an account) the synchronisation
// tick, sets up its window and shows the notice. The connection decisions are its coordinator's.
class MainSplitViewController final : public QWidget, private CoordinatorShell {
    Q_OBJECT
public:
    explicit MainSplitViewController(MainViewServices services, QWidget* parent = nullptr);
    ~MainSplitViewController() override;

    const std::string& lastLoginAccount() const { return lastLoginAccount_; }
    RightPanelHost& rightPanel() { return *rightPanel_; }
    CoordinatorDriver& coordinator() { return *driver_; }
    MainViewTimers& timers() { return *timers_; }

    // Before another content replaces this one, and when the window closes: no timer is left and
    // the central reports nowhere.
    void removeTimers();
    void goToSleepMode();
    void goToWakeMode();
    // A pen lost while the window was minimised leaves a pen's panel: it becomes the management panel.
    void windowDidDeminiaturize();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void viewWillAppear();
    void installObservers();
    void observe(std::string_view name, std::function<void(const platform::Notification&)> handler);
    void setUpWindow();
    // The view factory's panels; the management panel's pen commands go to this view's coordinator.
    RightPanelHost::Maker panelMaker() const;
    void showNotice();
    void postPenBatteryReloadNotification();

    // CoordinatorShell
    void showAlert(std::string_view key) override;
    void playSound(pen::SoundEffect sound) override;
    void endSheets() override;
    void removePassword(std::string_view account, std::string_view mac) override;
    void showManagementPanel() override;
    std::vector<WindowState> windows() override;
    std::optional<std::string> storedPassword(std::string_view account, std::string_view mac) override;
    bool hasWindow() override;
    std::string rightPanelKind() override;
    void showSheetAlert(std::string_view key, int value) override;
    void showUserNotification(std::string_view title, std::string_view subtitle, std::string_view body,
                              bool localizeBody) override;
    std::optional<std::string> presentPasswordSheet(pen::PenConnectingType type,
                                                    const std::shared_ptr<pen::PenTransport>& controller,
                                                    SheetEnded ended) override;

    MainViewServices services_;
    const std::string lastLoginAccount_;
    // Closures that may outlive this view hold it weakly through this.
    std::shared_ptr<MainSplitViewController*> alive_;
    std::shared_ptr<CoordinatorDriver> driver_;
    std::shared_ptr<MainViewTimers> timers_;
    std::vector<platform::ScopedObserver> observers_;
    SleepWatcher* sleepWatcher_ = nullptr;
    QSplitter* splitter_ = nullptr;
    RightPanelHost* rightPanel_ = nullptr;
    QPointer<QWidget> watchedWindow_;
    // The window is shown again after its buttons changed: that is no new appearance.
    bool reshowingWindow_ = false;
};

// The notice as the product alert shows it: at most 2 KB, cut between characters.
std::string noticeText(std::string_view notice);

} // namespace quorvel::app
