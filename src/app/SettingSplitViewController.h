#pragma once

#include "app/SyncStateDisplay.h"
#include "platform/UserDefaults.h"

#include <QStringList>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace quorvel::platform {
class NotificationCenter;
}
namespace quorvel::shell {
class Alerts;
class DesktopOpener;
class Synchronizer;
}

namespace quorvel::app {

class LoginItem;

// What the settings pane reaches beyond itself: the program's shared services, fakes in tests.
struct SettingPaneServices {
    platform::UserDefaults& defaults;
    platform::NotificationCenter& notifications;
    shell::Synchronizer& synchronizer;
    shell::DesktopOpener& opener;
    const LoginItem& loginItem;
    shell::Alerts& alerts;
    // Restores the kept consent for the recording device's volume.
    std::function<void()> loadBookmarks;
    // Switches every text to the language code ("ko", "en").
    std::function<void(std::string_view code)> setLanguage;
    // The dates' locale and time zone, and the text of the kept synchronisation failure.
    SyncStateDisplay syncState;
    // Signs the account out and shows the login view, its strokes kept: offered once the account
    // service has refused the sign-in that the synchronisation uses.
    std::function<void()> signInAgain;
    // Whether the desktop has a tray for the program to stay in once its window is closed; without
    // one, closing the window quits. A tray when none is given.
    std::function<bool()> hasTray;
};

// The right item while the settings box has the focus: seven switches (each label clicks its
// box), the interface language, the account's recording folder and the synchronisation's state
// with sync-now and help. The guest sees it with the folder and synchronisation parts off. A new
// pane is made for every showing of the settings and for every change of language. Main thread.
class SettingSplitViewController final : public QWidget {
    Q_OBJECT
public:
    // One switch: a check box and its label, stored under a Bool user default.
    struct Switch {
        QCheckBox* checkBox = nullptr;
        QLabel* textField = nullptr;
        std::string_view key;
        std::string_view labelKey;
    };

    explicit SettingSplitViewController(SettingPaneServices services, QWidget* parent = nullptr);
    ~SettingSplitViewController() override;

    // The languages offered, in the order of their stored values (Korean 0, English 1).
    static const QStringList& supportingLanguageArray();

    bool isGuestPane() const { return isGuestPane_; }
    const std::array<Switch, 7>& switches() const { return switches_; }

    void changeLanguage(const QString& title);
    void synchronizeNow();
    void openSaveLocation();
    void openSynchronizeHelp();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildOutlets();
    void retranslate();
    void viewWillAppear();
    void setUpSaveLocationTextField();
    void setUpLanguagePopUpButton();
    void loadCheckBoxStates();
    void setUpMinimizeWhenClosed();
    void setUpSynchronizeArea();
    void showSynchronizeState();
    void switchClicked(const Switch& changed, bool on);
    void setStartUpProgram(bool on);
    void reloadSettingPane();
    std::optional<QString> saveLocationPath() const;

    SettingPaneServices services_;
    const bool isGuestPane_;
    // Closures queued on the main thread hold the pane weakly through this.
    std::shared_ptr<SettingSplitViewController*> alive_;
    std::array<Switch, 7> switches_{};
    QComboBox* languagePopUpButton_ = nullptr;
    QLabel* minimizeWhenClosedNoTrayTextField_ = nullptr;
    QLabel* saveLocationTextField_ = nullptr;
    QLabel* synchronizeStateTextField_ = nullptr;
    QLabel* synchronizeErrorTextField_ = nullptr;
    QPushButton* synchronizeNowButton_ = nullptr;
    QPushButton* signInAgainButton_ = nullptr;
    QPushButton* synchronizeHelpButton_ = nullptr;
    std::vector<std::pair<QLabel*, std::string_view>> fixedTexts_;
    platform::KeyObservation stateObservation_;
};

} // namespace quorvel::app
