#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace quorvel::platform {
class UserDefaults;
}
namespace quorvel::shell {
class DesktopOpener;
}

namespace quorvel::account {

class ZorLoginManager;

// The window's content while nobody is signed in: the maker's service information and three ways in,
// Google, Apple and the guest. Each time it is about to show it sets up the window and puts the login
// menu in the status item.
class LoginViewController final : public QWidget {
    Q_OBJECT
public:
    LoginViewController(ZorLoginManager& loginManager, shell::DesktopOpener& opener, platform::UserDefaults& defaults,
                        QWidget* parent = nullptr);

    void serviceInfoButtonAction();
    void googleLoginButtonAction();
    void appleLoginButtonAction();
    void guestLoginButtonAction();

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void viewWillAppear();
    void retranslate();

    ZorLoginManager& loginManager_;
    shell::DesktopOpener& opener_;
    platform::UserDefaults& defaults_;
    QVBoxLayout* containerStackView_ = nullptr;
    QLabel* loginTitleTextField_ = nullptr;
    QWidget* serviceInfoStackView_ = nullptr;
    QWidget* loginStackView_ = nullptr;
    QPushButton* serviceInfoButton_ = nullptr;
    QPushButton* googleLoginButton_ = nullptr;
    QPushButton* appleLoginButton_ = nullptr;
    QPushButton* guestLoginButton_ = nullptr;
    bool reshowingWindow_ = false;
};

} // namespace quorvel::account
