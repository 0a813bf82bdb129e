#pragma once

#include "pen/ble/CentralPort.h"
#include "shell/window/Sheet.h"
#include "views/register/PenRegisterList.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

class QLabel;
class QListWidget;
class QProgressBar;
class QPushButton;

namespace quorvel::platform {
class NotificationCenter;
class UserDefaults;
}
namespace quorvel::pen::ble {
class CentralHelper;
class ZorPenConenctDelegate;
}
namespace quorvel::shell {
class BlueButton;
}

namespace quorvel::views {

class PenRegisterCentralDelegate;

struct PenRegisterServices {
    pen::ble::CentralHelper& central;
    platform::NotificationCenter& notifications;
    platform::UserDefaults& defaults;
    // Whether the account has registered the pen (plain MAC, account).
    std::function<bool(std::string_view mac, std::string_view account)> isPenExist;
};

// The sheet in which the user picks a nearby pen that the account has not registered. While open
// it is the central's only delegate and scans 15 seconds at a time; choosing a pen ends it with OK
// and posts "penRegisterVCRegistNewPen" with the pen's plain MAC. However it ends, it gives the
// central back the delegate it replaced, when nothing took the role since. With Bluetooth off or
// missing it says so instead of searching, and searches once Bluetooth comes up.
class PenRegisterViewController final : public shell::Sheet {
    Q_OBJECT
public:
    static constexpr const char* identifier = "penRegisterVC";
    static constexpr double scanSeconds = 15.0;

    // Takes the central's delegate role and starts scanning at once.
    PenRegisterViewController(PenRegisterServices services, QWidget* presenter);
    ~PenRegisterViewController() override;

    const PenRegisterList& list() const { return list_; }
    // The sheet says Bluetooth is off or missing, and searches for nothing.
    bool isBluetoothUnavailable() const { return bluetoothUnavailable_; }
    std::optional<int> clickedRow() const { return clickedRow_; }

    // The central's reports, on the GUI thread.
    void discoveredPen(const pen::ble::PeripheralInfo& peripheral, const pen::ble::PenAdvertisementStruct& advertisement);
    void scanStop();
    void didDisconnect();
    void bluetoothStateChanged(pen::ble::CentralState state);

    void closeButtonAction();
    void reScanButtonAction();
    void connectButtonAction();
    // A click (or double click) on a row, -1 outside the rows.
    void tableViewCellClickAction(int row);
    void tableRowDoubleAction(int row);

    void reject() override;

signals:
    // The sheet began or stopped saying that Bluetooth is off or missing.
    void bluetoothUnavailableChanged(bool unavailable);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildViews();
    void retranslate();
    void startScan();
    void setScanning(bool scanning);
    void setBluetoothUnavailable(bool unavailable);
    void reloadRows();
    void sheetEnded();

    PenRegisterServices services_;
    const std::string lastLoginAccount_;
    std::shared_ptr<PenRegisterViewController*> alive_;
    std::shared_ptr<PenRegisterCentralDelegate> centralDelegate_;
    std::shared_ptr<pen::ble::ZorPenConenctDelegate> replacedDelegate_;
    PenRegisterList list_;
    std::optional<int> clickedRow_;
    bool bluetoothUnavailable_ = false;

    QLabel* titleTextField_ = nullptr;
    QLabel* messageTextField_ = nullptr;
    QWidget* progressStackView_ = nullptr;
    QProgressBar* progressIndicator_ = nullptr;
    QLabel* progressTextField_ = nullptr;
    QLabel* penNotFoundTextField_ = nullptr;
    QLabel* bluetoothUnavailableTextField_ = nullptr;
    QListWidget* tableView_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    shell::BlueButton* reScanButton_ = nullptr;
    shell::BlueButton* connectButton_ = nullptr;
};

} // namespace quorvel::views
