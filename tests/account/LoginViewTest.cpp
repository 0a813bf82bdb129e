/*
 * Tests the login view on the window fixture. SetUp builds a ZorLoginManager whose browser
 * callback sends social login pages through a BrowserHelper, and whose view callbacks switch the
 * window between the main split view and the login view. It then registers the login view maker
 * and waits until that view is visible. Tests click buttons by object name and check the pages the
 * opener recorded, the manager's chosen login type, the window's content and the close button's
 * rule.
 */
#include "account/LoginViewController.h"

#include "account/BrowserHelper.h"
#include "account/WindowFixture.h"
#include "fakes/RecordingOpener.h"
#include "gallery/LanguageScope.h"
#include "shell/window/CloseButton.h"

#include <gtest/gtest.h>

#include <QPushButton>
#include <QTest>

using namespace quorvel;
using account::test::OnWindow;

namespace {

// The program's login view on the window, its buttons wired as in main().
class LoginView : public OnWindow {
protected:
    void SetUp() override
    {
        OnWindow::SetUp();
        manager_ = std::make_unique<account::ZorLoginManager>(account::ZorLoginManager::Services{
            network_, *configuration_, loginData(), clock_, *alerts_, [this](const QUrl& page, std::function<void()> noBrowser) {
                // The no-browser callback is handed on unchanged.
                browser_.openSocialLogin(page, std::move(noBrowser));
            },
            [this] { account::showMainSplitView(delegate_.window, views_, leaving()); },
            [this] { account::showLoginView(delegate_.window, views_, leaving()); }, std::chrono::milliseconds(300)});
        // Registered before showLoginViewController, so the login view can be made when it is
        // shown.
        views_.registerMaker(shell::storyboard::loginVC, [this] {
            return new account::LoginViewController(*manager_, opener_, *defaults_,
                                                    [this] { delegate_.makeLoginStatusBarMenu(); });
        });
        manager_->showLoginViewController();
        // The wait needs both the loginVC identifier and a visible content widget.
        ASSERT_TRUE(waitFor([&] { return contentIdentifier() == "loginVC" && delegate_.window.content()->isVisible(); }));
    }

    void click(const char* button)
    {
        // Buttons are found by object name among the window's children; a missing one fails the
        // test and names the button.
        auto* found = delegate_.window.findChild<QPushButton*>(QLatin1String(button));
        ASSERT_TRUE(found) << button;
        QTest::mouseClick(found, Qt::LeftButton);
    }

    fakes::RecordingOpener opener_;
    // Declared after opener_, so the reference it takes is to an already-built member.
    account::BrowserHelper browser_{opener_, *defaults_, *alerts_, "https://download.example/chrome"};
};

} // namespace

TEST_F(LoginView, SetsUpTheWindowAndPutsTheLoginMenuInTheTray)
{
    EXPECT_EQ(delegate_.window.windowTitle(), QStringLiteral("Quorvel"));
    EXPECT_GE(delegate_.loginMenus, 1);
    // New flags hide the window; it comes back at once, without a zoom button.
    EXPECT_TRUE(waitFor([&] {
        return delegate_.window.isVisible() && !delegate_.window.windowFlags().testFlag(Qt::WindowMaximizeButtonHint);
    }));
    // The content may be resized from 1001 × 700 up to 1201 × 900.
    EXPECT_EQ(delegate_.window.content()->minimumSize(), QSize(1001, 700));
    EXPECT_EQ(delegate_.window.content()->maximumSize(), QSize(1201, 900));
}

TEST_F(LoginView, GoogleAndAppleOpenTheirLoginPageInTheDefaultBrowser)
{
    click("googleLoginButton");
    EXPECT_EQ(manager_->requestLoginType(), shell::TessamLoginType::Google);
    click("appleLoginButton");
    EXPECT_EQ(manager_->requestLoginType(), shell::TessamLoginType::Apple);
    // Each click opens exactly one page.
    ASSERT_EQ(opener_.opened.size(), 2);
    // Each login page path ends with the client ID of its own service.
    EXPECT_TRUE(opener_.opened[0].path().endsWith(QString::fromStdString(configuration_->googleClientID())));
    EXPECT_TRUE(opener_.opened[1].path().endsWith(QString::fromStdString(configuration_->appleClientID())));
    // The page's answer signs in the last button's account type.
    follow(service_.redirectFromLoginPage(opener_.opened[1]).value());
    // Following the redirect switches the content to the main split view.
    ASSERT_TRUE(waitFor([&] { return contentIdentifier() == "mainSVC"; }));
    EXPECT_EQ(loginData().lastLoginType(), shell::TessamLoginType::Apple);
}

TEST_F(LoginView, TheGuestButtonLeadsToTheMainView)
{
    click("guestLoginButton");
    ASSERT_TRUE(waitFor([&] { return contentIdentifier() == "mainSVC"; }));
    // The guest button records Guest as the last account.
    EXPECT_EQ(defaults_->stringForKey("lastLoginAccount"), "Guest");
}

TEST_F(LoginView, ServiceInformationIsAnHttpsPageInEveryLanguage)
{
    for (const char* language : {"ko", "en"}) {
        // The scope sets the language for one turn of the loop; serviceInfoURL must be an https
        // page in each language.
        const quorvel::test::LanguageScope scope(language);
        opener_.opened.clear();
        click("serviceInfoButton");
        ASSERT_EQ(opener_.opened.size(), 1) << language;
        EXPECT_EQ(opener_.opened[0].scheme(), QStringLiteral("https"));
        EXPECT_EQ(opener_.opened[0], QUrl(shell::localized("serviceInfoURL")));
    }
}

TEST_F(LoginView, TheCloseButtonMinimisesOrQuitsByTheSetting)
{
    auto& window = delegate_.window;
    int quits = 0;
    // The rule reads the setting on every close, so changing it between closes takes effect.
    window.setCloseRule([this] { return shell::closeButtonAction(*defaults_); });
    window.setQuitHandler([&] { ++quits; });

    defaults_->set("isCancelButtonMinimizeApplication", true);
    window.close();
    // With the setting true, closing minimises the window and does not quit.
    EXPECT_TRUE(waitFor([&] { return window.isMinimized(); }));
    EXPECT_EQ(quits, 0);

    window.showNormal();
    defaults_->set("isCancelButtonMinimizeApplication", false);
    window.close();
    // With the setting false, the quit handler runs once and the window stays visible; quitting is
    // left to the handler.
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(window.isVisible());
}
