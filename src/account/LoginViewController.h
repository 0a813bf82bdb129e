#pragma once

#include "shell/ServiceConstants.h"

#include <QWidget>

#include <functional>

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
// menu in the status item. Where no browser opens the login page, the sign-in inside the window is
// presented from this view.
class LoginViewController final : public QWidget {
    Q_OBJECT
public:
    // Presents the sign-in inside the window over the view.
    using SignInInWindow = std::function<void(QWidget& presenter)>;

    // `makeLoginStatusBarMenu` puts the login menu in the status item.
    LoginViewController(ZorLoginManager& loginManager, shell::DesktopOpener& opener, platform::UserDefaults& defaults,
                        std::function<void()> makeLoginStatusBarMenu, SignInInWindow signInInWindow = {},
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
    void startSignIn(shell::TessamLoginType type);
    void retranslate();

    ZorLoginManager& loginManager_;
    shell::DesktopOpener& opener_;
    platform::UserDefaults& defaults_;
    const std::function<void()> makeLoginStatusBarMenu_;
    SignInInWindow signInInWindow_;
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
