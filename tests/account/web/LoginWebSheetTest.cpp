// The sign-in inside the window, reached from the login view when no browser opens the login page:
// the view's choice, the sheet over a scripted browser view, and the login manager's ending.
#include "account/web/LoginWebSheet.h"

#include "account/BrowserHelper.h"
#include "account/LoginViewController.h"
#include "account/WindowFixture.h"
#include "account/web/WebViewPlugin.h"
#include "fakes/OpenersOnPath.h"
#include "fakes/RecordingOpener.h"
#include "fakes/TraceCapture.h"
#include "shell/desktop/WebPageOpeners.h"

#include <gtest/gtest.h>

#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QUrlQuery>

#include <optional>

using namespace quorvel;
using account::LoginWebView;

namespace {

// The plugin's browser as a script: it records what it was asked to load, and the test plays the
// login page's answer through the sheet's handlers.
class ScriptedWebView final : public LoginWebView {
public:
    ScriptedWebView(QWidget* parent, Handlers handlers) : LoginWebView(parent), handlers(std::move(handlers)) {}
    void load(const QUrl& url) override { loaded = url; }
    void stop() override { ++stops; }
    QUrl url() const override { return loaded; }
    bool isOffTheRecord() const override { return true; }

    Handlers handlers;
    QUrl loaded;
    int stops = 0;
};

class SignInInWindow : public account::test::OnWindow {
protected:
    void SetUp() override
    {
        OnWindow::SetUp();
        manager_ = std::make_unique<account::ZorLoginManager>(account::ZorLoginManager::Services{
            network_, *configuration_, loginData(), clock_, *alerts_,
            [this](const QUrl& page, std::function<void()> noBrowser) {
                (desktopOpeners_ ? desktopBrowser_ : browser_).openSocialLogin(page, std::move(noBrowser));
            },
            [this] { account::showMainSplitView(delegate_.window, views_, leaving()); },
            [this] { account::showLoginView(delegate_.window, views_, leaving()); }, std::chrono::milliseconds(2000)});
        views_.registerMaker(shell::storyboard::loginVC, [this] {
            return new account::LoginViewController(*manager_, opener_, *defaults_, {}, [this](QWidget& presenter) {
                sheet_ = account::LoginWebSheet::presentOver(&presenter, {network_, *configuration_, loginData(), *alerts_},
                                                             makeView_, [this] { manager_->completeWebSignIn(); });
            });
        });
        service_.code = "web-code";
        manager_->showLoginViewController();
        ASSERT_TRUE(waitFor([&] { return contentIdentifier() == "loginVC" && delegate_.window.content()->isVisible(); }));
    }

    void click(QWidget* root, const char* button)
    {
        auto* found = root->findChild<QPushButton*>(QLatin1String(button));
        ASSERT_TRUE(found) << button;
        QTest::mouseClick(found, Qt::LeftButton);
    }
    ScriptedWebView* view() const { return sheet_ ? static_cast<ScriptedWebView*>(sheet_->webView()) : nullptr; }

    fakes::RecordingOpener opener_;
    account::BrowserHelper browser_{opener_, *defaults_, *alerts_, "https://download.example/chrome"};
    // The desktop's own opener, over the stand-ins of OpenersOnPath, once a test makes them.
    std::optional<fakes::OpenersOnPath> desktopOpeners_;
    shell::QtDesktopOpener desktopOpener_{clock_};
    account::BrowserHelper desktopBrowser_{desktopOpener_, *defaults_, *alerts_, "https://download.example/chrome"};
    account::LoginWebViewMaker makeView_ = [](QWidget* parent, LoginWebView::Handlers handlers) {
        return new ScriptedWebView(parent, std::move(handlers));
    };
    QPointer<account::LoginWebSheet> sheet_;
};

} // namespace

TEST_F(SignInInWindow, WithoutABrowserTheLoginViewPresentsTheSheetWhoseLoginLeadsToTheMainView)
{
    opener_.opens = false;
    click(delegate_.window.content(), "appleLoginButton");
    ASSERT_TRUE(waitFor([&] { return view() != nullptr; }));
    EXPECT_TRUE(sheet_->isVisible());
    EXPECT_EQ(sheet_->windowModality(), Qt::WindowModal);
    EXPECT_EQ(sheet_->parentWidget()->window(), &delegate_.window);
    // The browser's sign-in is over: a late answer of the scheme counts for nothing.
    EXPECT_FALSE(manager_->requestLoginType().has_value());
    EXPECT_TRUE(view()->loaded.toString().startsWith(server_.address() + QStringLiteral("/login_social?state=")));

    const QString state = QUrlQuery(view()->loaded).queryItemValue(QStringLiteral("state"));
    EXPECT_FALSE(view()->handlers.redirect(QUrl(QStringLiteral("http://127.0.0.1:7/cb?code=web-code&state=") + state)));
    ASSERT_TRUE(waitFor([&] { return contentIdentifier() == "mainSVC"; }));
    EXPECT_TRUE(sheet_.isNull());
    EXPECT_TRUE(loginData().getUserGoogleAccountData());
    EXPECT_EQ(server_.received("POST", "/oauth/token").size(), 1);
    EXPECT_TRUE(alerts_->shown().empty());
}

TEST_F(SignInInWindow, WithABrowserNoSheetShows)
{
    click(delegate_.window.content(), "googleLoginButton");
    EXPECT_EQ(opener_.opened.size(), 1);
    EXPECT_TRUE(manager_->requestLoginType().has_value());
    settle();
    EXPECT_TRUE(sheet_.isNull());
}

TEST_F(SignInInWindow, ClosingTheSheetLeavesTheLoginViewAndNothingStored)
{
    opener_.opens = false;
    click(delegate_.window.content(), "googleLoginButton");
    ASSERT_TRUE(waitFor([&] { return view() != nullptr; }));
    click(sheet_, "webViewCloseButton");
    ASSERT_TRUE(waitFor([&] { return sheet_.isNull(); }));
    EXPECT_EQ(view(), nullptr);
    EXPECT_EQ(contentIdentifier(), "loginVC");
    EXPECT_FALSE(loginData().getUserGoogleAccountData());
}

TEST_F(SignInInWindow, WithoutTheWebViewPluginAnAlertSaysSoAndNoSheetShows)
{
    opener_.opens = false;
    makeView_ = [](QWidget*, LoginWebView::Handlers) -> LoginWebView* { return nullptr; };
    click(delegate_.window.content(), "googleLoginButton");
    ASSERT_TRUE(waitFor([&] { return !alerts_->shown().empty(); }));
    EXPECT_EQ(alerts_->shown().front().message, shell::localized("LoginWeb_unavailable"));
    EXPECT_TRUE(shell::localized("LoginWeb_unavailable").contains(QStringLiteral("quorvel-webview.so")));
    EXPECT_TRUE(sheet_.isNull());
    EXPECT_EQ(contentIdentifier(), "loginVC");
}

// A browser that was named but failed: xdg-open ran and exited with an error, or $BROWSER's program did.
TEST_F(SignInInWindow, AnOpenerThatFailsLeadsToTheSheet)
{
    for (const auto& [xdgOpenStatus, browser] :
         {std::pair<std::optional<int>, QByteArray>{4, {}}, {std::nullopt, "false"}}) {
        SCOPED_TRACE(browser.isEmpty() ? "xdg-open" : browser.constData());
        desktopOpeners_.emplace(xdgOpenStatus, browser);
        desktopOpeners_->addProgram(QStringLiteral("false"), 1);
        click(delegate_.window.content(), "googleLoginButton");
        ASSERT_TRUE(waitFor([&] { return view() != nullptr; }));
        // The opener was handed the login page itself.
        QFile pages(desktopOpeners_->pages());
        ASSERT_TRUE(pages.open(QIODevice::ReadOnly));
        EXPECT_TRUE(pages.readAll().contains("/login_social/"));
        EXPECT_TRUE(alerts_->shown().empty());
        click(sheet_, "webViewCloseButton");
        ASSERT_TRUE(waitFor([&] { return sheet_.isNull(); }));
        desktopOpeners_.reset();
    }
}

// Without a desktop it knows, xdg-open runs the browser itself and ends with it: running on past its
// grace period, the login page counts as opened, and the browser's failure an hour later shows nothing.
TEST_F(SignInInWindow, AnOpenerStillRunningAfterAFewSecondsOpenedThePageWhateverItSaysLater)
{
    fakes::TraceCapture trace;
    desktopOpeners_.emplace(std::nullopt, "browser");
    desktopOpeners_->addWaitingProgram(QStringLiteral("browser"), 1);
    const std::size_t timers = clock_.pendingCount();
    click(delegate_.window.content(), "googleLoginButton");
    // The browser runs: its grace period has begun.
    ASSERT_TRUE(waitFor([&] { return clock_.pendingCount() == timers + 1; }));
    clock_.advance(shell::openerGracePeriod);
    EXPECT_TRUE(manager_->requestLoginType().has_value());

    ASSERT_TRUE(waitFor([&] { return desktopOpeners_->release(QStringLiteral("browser")); }));
    ASSERT_TRUE(waitFor([&] { return trace.contains("counted as opened ended"); }));
    settle();
    EXPECT_TRUE(sheet_.isNull());
    EXPECT_TRUE(alerts_->shown().empty());
    EXPECT_TRUE(manager_->requestLoginType().has_value()) << "the sign-in still waits for the browser's answer";
}

// Run as root with no browser: the web view would end the program, so the plugin is not even opened;
// an alert says why and what to do, and the login view stays.
TEST_F(SignInInWindow, AsRootWithoutABrowserAnAlertSaysToRunAsOneselfAndTheProgramStays)
{
    desktopOpeners_.emplace(std::nullopt);
    account::WebViewPlugin plugin("/nonexistent/quorvel-webview.so", {0, false});
    makeView_ = [&plugin](QWidget* parent, LoginWebView::Handlers handlers) {
        return plugin.makeView(parent, std::move(handlers));
    };
    click(delegate_.window.content(), "googleLoginButton");
    ASSERT_TRUE(waitFor([&] { return !alerts_->shown().empty(); }));
    EXPECT_EQ(alerts_->shown().front().message, shell::localized("LoginWeb_runsAsRoot"));
    EXPECT_TRUE(plugin.failure().empty());
    EXPECT_TRUE(sheet_.isNull());
    EXPECT_EQ(contentIdentifier(), "loginVC");
    // The way in by a browser stays open once there is one.
    desktopOpeners_.reset();
    click(delegate_.window.content(), "googleLoginButton");
    EXPECT_EQ(opener_.opened.size(), 1);
    EXPECT_TRUE(manager_->requestLoginType().has_value());
}
