#pragma once

#include "platform/Clock.h"
#include "shell/window/Sheet.h"
#include "views/password/PasswordSettingFlow.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorvel::platform {
class UserDefaults;
}
namespace quorvel::pen {
class ZorPenHelper;
}
namespace quorvel::shell {
class Alerts;
class CredentialStore;
}

namespace quorvel::views {

struct PasswordSettingServices {
    platform::UserDefaults& defaults;
    pen::ZorPenHelper& hub;
    shell::CredentialStore& credentials;
    // Times the wait for the pen's answer, on the GUI thread.
    platform::Scheduler& scheduler;
    shell::Alerts& alerts;
};

// The sheet in which the user changes a pen's four-digit password, gives it a first one, or stops
// using it. It ends with OK when the pen took a new password, Abort when the password was stopped,
// Cancel when closed. The presenter sets the pen's MAC before it shows.
class PasswordSettingViewController final : public shell::Sheet {
    Q_OBJECT
    // The presenter sets it before the sheet shows; as a property, the factory's widget takes it.
    Q_PROPERTY(QString passwordSettingRequestMac READ passwordSettingRequestMac WRITE setPasswordSettingRequestMac)
public:
    static constexpr const char* identifier = "passwordSettingVC";
    static constexpr std::chrono::seconds kAnswerTimeout{10};

    PasswordSettingViewController(PasswordSettingServices services, QWidget* presenter);
    ~PasswordSettingViewController() override;

    // Chooses the first phase: set once, before the sheet shows.
    void setPasswordSettingRequestMac(const QString& mac);
    QString passwordSettingRequestMac() const { return QString::fromStdString(passwordSettingRequestMac_); }
    const PasswordSettingFlow& flow() const { return flow_; }

    void passwordSettingConfirmButtonAction();
    void closeButtonAction();

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildViews();
    void retranslate();
    void controlTextDidChange();
    bool isPenAuthorized() const;
    void apply(const PasswordSettingEffects& effects);
    void send(const PasswordChangeRequest& request);
    void setWaiting(bool waiting);
    void sheetEnded();

    PasswordSettingServices services_;
    const std::string lastLoginAccount_;
    std::shared_ptr<PasswordSettingViewController*> alive_;
    std::string passwordSettingRequestMac_;
    PasswordSettingFlow flow_;
    std::optional<platform::Scheduler::TimerId> answerTimer_;
    bool askedPen_ = false;
    std::string_view titleKey_ = "PenRegister_currentPassword";
    std::optional<std::string_view> messageKey_;

    QLabel* headingTextField_ = nullptr;
    QLabel* passwordSettingTitleTextField_ = nullptr;
    QLineEdit* passwordSettingSecureTextField_ = nullptr;
    QLabel* passwordSettingInfoTextField_ = nullptr;
    QPushButton* closeButton_ = nullptr;
    QPushButton* confirmButton_ = nullptr;
};

} // namespace quorvel::views
