// Routing on the one window and sign-out through recording fakes.
#include "account/WindowFixture.h"
#include "fakes/TraceCapture.h"
#include "shell/window/Sheet.h"

#include <gtest/gtest.h>

#include <QPointer>

using namespace quorvel;
using account::test::OnWindow;

// The sheet on the window and the replaced pen-disconnect step let the test check order: logout
// returns after stopping the scan, and every later step runs before the login view appears.
TEST_F(OnWindow, SignOutStopsTheScanFirstThenForgetsTheAccountAndShowsTheLoginView)
{
    const fakes::TraceCapture trace;
    // The redirect is taken from the login page once, so the same sign-in answer can be followed
    // again after sign-out.
    const QUrl genuine = service_.redirectFromLoginPage(press()).value();
    follow(genuine);
    ASSERT_TRUE(waitFor([&] { return contentIdentifier() == "mainSVC"; }));

    // Sign-out must end this open sheet with Stop, as checked below.
    auto* sheet = new shell::Sheet(&delegate_.window, QStringLiteral("passwordVC"));
    std::optional<shell::SheetResponse> sheetResponse;
    QObject::connect(sheet, &shell::Sheet::ended, sheet, [&](shell::SheetResponse response) { sheetResponse = response; });
    sheet->present();

    account::SignOutServices services = signOutServices();
    // The replacement records whether an account was still signed in when the pens were
    // disconnected, so the expected " while signed in" entry proves pens go before the account is
    // forgotten.
    services.disconnectAllPen = [this](std::string_view account) {
        log_.push_back("disconnect pens of " + std::string(account) + (loginData().hasSignedInAccount() ? " while signed in" : ""));
    };
    account::logout("lee@example.com", services);
    // Right after logout returns, only the scan has been stopped.
    EXPECT_EQ(log_, std::vector<std::string>{"stop scan"});
    ASSERT_TRUE(waitFor([&] { return contentIdentifier() == "loginVC"; }));
    // The trace is read once the login view shows, so it covers the whole sign-in and sign-out.
    const std::string traced = trace.text();

    EXPECT_EQ(log_, (std::vector<std::string>{"stop scan", "disconnect pens of lee@example.com while signed in",
                                              "disconnect dongles", "cancel synchronisation", "close players",
                                              "leaving mainSVC"}));
    EXPECT_EQ(synchronizer_.cancels, 1);
    EXPECT_EQ(sheetResponse, shell::SheetResponse::Stop);
    // The last account, the accounts info, the login type and the stored credentials must all be
    // gone, and the manager keeps no login type or client ID.
    EXPECT_FALSE(defaults_->stringForKey("lastLoginAccount"));
    EXPECT_EQ(defaults_->value("loginAccountsInfo"), platform::Value{});
    EXPECT_EQ(defaults_->value("lastLoginType"), platform::Value{});
    EXPECT_FALSE(credentials_->read("loginAccountsInfo"));
    EXPECT_FALSE(manager_->requestLoginType());
    EXPECT_EQ(manager_->loginClientID(), "");

    // The answer of the old sign-in counts no more.
    follow(genuine);
    // Following the old redirect again starts no request, so the token endpoint stays at the one
    // call made during sign-in.
    EXPECT_FALSE(manager_->hasRequestInFlight());
    EXPECT_EQ(server_.received("POST", "/oauth/token").size(), 1);

    // The raw and the percent-encoded form of one string, the service's tokens and jti, the
    // configured client secret and the literal parameter name must each be absent from the whole
    // trace.
    for (const std::string& secret : {std::string("a+b&c"), std::string("a%2Bb%26c"), service_.accessToken.toStdString(),
                                      service_.refreshToken.toStdString(), service_.jti.toStdString(),
                                      configuration_->googleClientSecret(), std::string("client_secret")})
        EXPECT_EQ(traced.find(secret), std::string::npos) << secret;
}

TEST_F(OnWindow, TheGuestGoesToTheMainViewWithoutAnAccount)
{
    manager_->enterAsGuest();
    ASSERT_TRUE(waitFor([&] { return contentIdentifier() == "mainSVC"; }));
    EXPECT_EQ(defaults_->stringForKey("lastLoginAccount"), "Guest");
    EXPECT_FALSE(loginData().hasSignedInAccount());
    EXPECT_TRUE(delegate_.window.isVisible());
}

TEST_F(OnWindow, TheLoginViewReplacesTheMainViewAfterItsTimersStopped)
{
    // The main view is held by a QPointer so that its deletion after the swap can be seen.
    manager_->showMainSplitViewController();
    ASSERT_TRUE(waitFor([&] { return contentIdentifier() == "mainSVC"; }));
    QPointer<QWidget> mainView = delegate_.window.content();
    manager_->showLoginViewController();
    ASSERT_TRUE(waitFor([&] { return contentIdentifier() == "loginVC"; }));
    // The leaving callback ran exactly once, for the main view, before the login view took its
    // place.
    EXPECT_EQ(log_, std::vector<std::string>{"leaving mainSVC"});
    EXPECT_TRUE(waitFor([&] { return mainView.isNull(); }));
}
