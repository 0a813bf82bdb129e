/*
 * Tests the account pop-up menu built from stored login data. The window fixture supplies
 * defaults, credentials, a login manager and a call log, and makeButton names the button after the
 * last login account. items() flattens the menu so each case compares one string list. The cases
 * cover nothing stored, a signed-in account, an entry that does not decode, and signing out from
 * the menu.
 */
#include "account/AccountPopUpButton.h"

#include "account/WindowFixture.h"
#include "shell/Settings.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>

using namespace quorvel;
using account::AccountPopUpButton;
using account::test::OnWindow;

namespace {

// The menu's items as shown: a title, "-" for the separator, "*" before the checked one.
QStringList items(AccountPopUpButton& button)
{
    // A guest-only menu flattens to {"*Guest", "-", sign-out text}.
    QStringList shown;
    for (const QAction* action : button.accountMenu().actions())
        shown.append(action->isSeparator() ? QStringLiteral("-") : (action->isChecked() ? "*" : "") + action->text());
    return shown;
}

class AccountPopUp : public OnWindow {
protected:
    std::unique_ptr<AccountPopUpButton> makeButton()
    {
        // Reads the name the same way the app does: the last login account, else the guest.
        return std::make_unique<AccountPopUpButton>(signOutServices(), shell::lastLoginAccountOrGuest(*defaults_));
    }
};

} // namespace

TEST_F(AccountPopUp, NothingStoredShowsTheGuestSelectedAndSignOut)
{
    const auto button = makeButton();
    EXPECT_EQ(button->text(), QStringLiteral("Guest"));
    EXPECT_EQ(items(*button), (QStringList{"*Guest", "-", shell::localized("userLogout")}));
}

TEST_F(AccountPopUp, ASignedInAccountShowsItsEmailAndNotTheGuest)
{
    loginData().saveGuest();
    ASSERT_TRUE(loginData().saveSignIn({"lee@example.com", "a", "r", "Bearer", 1, "j", "s", std::nullopt, "c", "m"},
                                       shell::TessamLoginType::Google));
    const auto button = makeButton();
    EXPECT_EQ(button->text(), QStringLiteral("lee@example.com"));
    EXPECT_EQ(items(*button), (QStringList{"*lee@example.com", "-", shell::localized("userLogout")}));
}

TEST_F(AccountPopUp, AnEntryThatDoesNotDecodeLeavesOnlySignOut)
{
    // The defaults hold an empty JSON object under "GoogleLogin" while credentials hold an email.
    // The test expects no account item from this pair.
    defaults_->set("lastLoginAccount", std::string("lee@example.com"));
    defaults_->set("loginAccountsInfo", platform::TextDictionary{{"GoogleLogin", "{}"}});
    credentials_->write("loginAccountsInfo", "{\"email\":\"lee@example.com\"}");
    const auto button = makeButton();
    EXPECT_EQ(items(*button), (QStringList{"-", shell::localized("userLogout")}));
}

TEST_F(AccountPopUp, TheSignOutItemSignsOutWithoutAsking)
{
    loginData().saveGuest();
    manager_->showMainSplitViewController();
    ASSERT_TRUE(waitFor([&] { return contentIdentifier() == "mainSVC"; }));
    const auto button = makeButton();
    QAction* logout = button->accountMenu().findChild<QAction*>(QStringLiteral("logoutItem"));
    ASSERT_TRUE(logout);
    logout->trigger();
    // Right after the trigger only the scan stop is logged. The pen disconnect is checked after
    // the view switches to loginVC, so the order is asserted in two steps.
    EXPECT_EQ(log_, std::vector<std::string>{"stop scan"});
    ASSERT_TRUE(waitFor([&] { return contentIdentifier() == "loginVC"; }));
    EXPECT_EQ(log_.at(1), "disconnect pens of Guest");
    EXPECT_TRUE(alerts_->shown().empty());
    // Signing out also removes the stored last login account.
    EXPECT_FALSE(defaults_->stringForKey("lastLoginAccount"));
}
