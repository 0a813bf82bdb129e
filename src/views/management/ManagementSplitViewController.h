#pragma once

#include "platform/NotificationCenter.h"
#include "shell/ServiceConstants.h"
#include "store/records/MyPenListData.h"
#include "views/management/ManagementRows.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class QFrame;
class QLabel;
class QProgressBar;
class QScrollArea;
class QVBoxLayout;

namespace quorvel::platform {
class UserDefaults;
}
namespace quorvel::pen {
class ZorPenHelper;
}
namespace quorvel::pen::ble {
class CentralHelper;
}
namespace quorvel::shell {
class Alerts;
class BlueButton;
class StoryboardFactory;
}

namespace quorvel::views {

class HIDCalibrationViewController;

// What the panel reaches beyond itself: the program's shared services in main(), fakes in tests.
struct ManagementServices {
    platform::NotificationCenter& notifications;
    platform::UserDefaults& defaults;
    pen::ZorPenHelper& hub;
    // For the register sheet.
    pen::ble::CentralHelper& central;
    shell::Alerts& alerts;
    // The factory the main view's right item makes its panels with: a pen's row opens the information
    // panel only where it has one.
    const shell::StoryboardFactory& views;
    // The account's pen records in the order the database gives them.
    std::function<std::vector<store::MyPenListData>(std::string_view account)> myPenList;
    std::function<bool(std::string_view mac, std::string_view account)> isPenExist;
};

// The panel's pen commands that are no notification: the main view hands in its coordinator's.
// Without them the two actions do nothing.
struct ManagementPenCommands {
    // The register sheet was closed: the pen being connected meanwhile is let go.
    std::function<void(const std::string& mac)> letGoOfPen;
    // The connected pens' MACs in database order, asked for their stored-note lists.
    std::function<void(const std::vector<std::string>& connectedMacs)> requestStoredNoteLists;
};

// The pen management panel, the main view's right panel: the account's pens, connected ones first
// with their battery, then the disconnected ones with Connect and Deregister. It changes no pen
// itself: each command is a notification to the main view or one of its pen commands, and it
// redraws when told. Main thread.
class ManagementSplitViewController final : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* identifier = "managementSVC";

    explicit ManagementSplitViewController(ManagementServices services, QWidget* parent = nullptr);
    ~ManagementSplitViewController() override;

    void setPenCommands(ManagementPenCommands commands) { penCommands_ = std::move(commands); }

    const std::string& lastLoginAccount() const { return lastLoginAccount_; }
    const std::vector<ManagementRow>& rows() const { return rows_; }
    const std::optional<std::string>& connectingTryMac() const { return connectingTryMac_; }
    // The row's view in the table, for tests and the gallery.
    QWidget* cellAt(int row) const;

    // Re-reads the account's pens, rebuilds the rows and posts "penListChanged".
    void seperateMyAllPenData();
    // Rebuilds the rows from the pens read last: batteries and buttons anew.
    void reloadRows();

    void deviceSearchButtonAction();
    void penDataTransferButtonAction();
    // The stored-note request; no control of the panel calls it.
    void testButtonAction();
    // The calibration view for the first dongle's pen; nothing without a dongle.
    void calibrationButtonAction();
    void tableViewSelectionDidChange(int row);
    // The cells' buttons, with the row they stand in.
    void disConnectPenButtonAction(int row);
    void connectPenButtonAction(int row);
    void deregisterButtonAction(int row);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildViews();
    void retranslate();
    void viewWillAppear();
    void installObservers();
    void observe(std::string_view name, std::function<void(const platform::Notification&)> handler);
    void later(std::function<void(ManagementSplitViewController&)> step);
    void tableRowReloader();
    void registerSheetDidEnd(shell::SheetResponse response);
    void fillTable();
    // The plain form of the MAC a row shows.
    std::optional<std::string> shownMac(int row) const;

    ManagementServices services_;
    ManagementPenCommands penCommands_;
    const std::string lastLoginAccount_;
    std::shared_ptr<ManagementSplitViewController*> alive_;
    std::vector<platform::ScopedObserver> observers_;
    std::vector<store::MyPenListData> myAllPenDataList_;
    std::vector<ManagementRow> rows_;
    std::optional<std::string> connectingTryMac_;

    QLabel* titleTextField_ = nullptr;
    QProgressBar* progressIndicator_ = nullptr;
    shell::BlueButton* deviceSearchButton_ = nullptr;
    shell::BlueButton* penDataTransferButton_ = nullptr;
    shell::BlueButton* calibrationButton_ = nullptr;
    QPointer<HIDCalibrationViewController> calibrationView_;
    QFrame* noPenBox_ = nullptr;
    QLabel* noPenImageView_ = nullptr;
    QLabel* noPenTextField_ = nullptr;
    QFrame* penExistBox_ = nullptr;
    QScrollArea* tableView_ = nullptr;
    QVBoxLayout* tableRows_ = nullptr;
    std::vector<QWidget*> cells_;
};

} // namespace quorvel::views
