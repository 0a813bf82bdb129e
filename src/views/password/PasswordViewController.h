#pragma once

#include "shell/window/PasswordSheetSetup.h"
#include "shell/window/Sheet.h"

#include <optional>
#include <string>

class QLabel;
class QLineEdit;

namespace quorvel::platform {
class UserDefaults;
}
namespace quorvel::pen {
class ZorPenHelper;
}
namespace quorvel::shell {
class BlueButton;
class CredentialStore;
class StoryboardFactory;
class WhiteButton;
}

namespace quorvel::views {

struct PasswordSheetServices {
    pen::ZorPenHelper& hub;
    shell::CredentialStore& credentials;
    platform::UserDefaults& defaults;
};

// The sheet in which the user types the four-digit password of a pen that asks for one. A password
// it accepts goes to the pen and is kept in the credential store under the pen's key; the sheet then
// ends with Continue, and the pen's answer comes back through the pen hub. It ends with Cancel when
// closed, when it has no pen, or when its Bluetooth pen has gone from the hub.
class PasswordViewController final : public shell::Sheet {
    Q_OBJECT
public:
    static constexpr int resetRetryCount = 10;

    // `setup` names the pen; without one the sheet can only be closed. The account is read now.
    PasswordViewController(PasswordSheetServices services, std::optional<shell::PenConnectionSetup> setup,
                           QWidget* presenter = nullptr);

    // The pen's retry count, taken from the hub when the sheet appears.
    int retryCount() const { return retryCount_; }

    // The confirm button and Return: refuse with a message, or send, store and end.
    void confirmPassword();
    void closeSheet();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void buildViews();
    void retranslate();
    void filterPasswordInput();

    PasswordSheetServices services_;
    const std::optional<shell::PenConnectionSetup> setup_;
    const std::string lastLoginAccount_;
    int retryCount_ = 0;

    QLabel* titleTextField_ = nullptr;
    QLabel* messageTextField_ = nullptr;
    QLineEdit* passwordSecureTextFiled_ = nullptr;
    QLabel* retryInfoTextField_ = nullptr;
    shell::WhiteButton* closeButton_ = nullptr;
    shell::BlueButton* confirmButton_ = nullptr;
};

// The view factory's password sheet, for the program's hub, credential store and settings.
void registerPasswordViewMaker(shell::StoryboardFactory& views, PasswordSheetServices services);

} // namespace quorvel::views
