#pragma once

#include "shell/window/Sheet.h"

#include <functional>
#include <string>
#include <string_view>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel::platform {
class NotificationCenter;
class UserDefaults;
}
namespace quorvel::pen {
class PenProfileHelper;
class ZorPenHelper;
}

namespace quorvel::views {

struct PenNameServices {
    platform::NotificationCenter& notifications;
    platform::UserDefaults& defaults;
    pen::ZorPenHelper& hub;
    pen::PenProfileHelper& profiles;
    // Stores the name in the account's record of the pen (plain MAC, name, account).
    std::function<void(std::string_view mac, std::string_view name, std::string_view account)> changeSubNamePen;
};

// The sheet in which the user renames a pen: the name goes into the pen's record and, for a pen
// that the hub knows, into the program's profile on the pen. It ends with OK once saved, Cancel when
// closed. The presenter sets the MAC and the current name before it shows.
class PenNameSettingViewController final : public shell::Sheet {
    Q_OBJECT
    // The presenter sets both before the sheet shows; as properties, the factory's widget takes them.
    Q_PROPERTY(QString penNameSettingRequestMac READ penNameSettingRequestMac WRITE setPenNameSettingRequestMac)
    Q_PROPERTY(QString currentPenSubName READ currentPenSubName WRITE setCurrentPenSubName)
public:
    static constexpr const char* identifier = "penNameSettingVC";

    PenNameSettingViewController(PenNameServices services, QWidget* presenter);

    QString penNameSettingRequestMac() const { return QString::fromStdString(penNameSettingRequestMac_); }
    void setPenNameSettingRequestMac(const QString& mac) { penNameSettingRequestMac_ = mac.toStdString(); }
    QString currentPenSubName() const { return QString::fromStdString(currentPenSubName_); }
    void setCurrentPenSubName(const QString& name) { currentPenSubName_ = name.toStdString(); }

    void closeSheet();
    void confirmPenName();
    // Return in the entry field; true when it handled the key.
    bool handleEnterKey();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildViews();
    void retranslate();
    void limitPenNameInput();
    void save(const QString& name);
    void showMessage(std::string_view key);

    PenNameServices services_;
    const std::string lastLoginAccount_;
    std::string penNameSettingRequestMac_;
    std::string currentPenSubName_;

    QLabel* titleTextField_ = nullptr;
    QLineEdit* penNameSettingTextField_ = nullptr;
    QLabel* penNameSettingInfoTextField_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* confirmButton_ = nullptr;
};

} // namespace quorvel::views
