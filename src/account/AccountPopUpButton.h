#pragma once

#include "account/SignOut.h"

#include <QPushButton>

#include <string>
#include <vector>

class QMenu;

namespace quorvel::account {

// The main view's account button: it shows the signed-in account (or "Guest") and its menu offers
// sign-out, with no confirmation. The titles are loaded once, when the button is made (a new main view
// comes with every sign-in); the menu is rebuilt each time it opens.
class AccountPopUpButton final : public QPushButton {
    Q_OBJECT
public:
    AccountPopUpButton(SignOutServices services, std::string lastLoginAccount, QWidget* parent = nullptr);

    const std::vector<std::string>& loginAccountsArray() const { return loginAccountsArray_; }
    const std::string& lastLoginAccount() const { return lastLoginAccount_; }
    // The menu as it opens next.
    QMenu& accountMenu();

    void loginAccountItemClickAction() {}  // choosing the account changes nothing
    void loginAccountItemLogoutMenuClickAction() { logout(); }
    void logout();

protected:
    void changeEvent(QEvent* event) override;

private:
    void loadAccounts();
    void rebuildMenu();

    SignOutServices services_;
    std::string lastLoginAccount_;
    std::vector<std::string> loginAccountsArray_;
    QMenu* menu_ = nullptr;
};

} // namespace quorvel::account
