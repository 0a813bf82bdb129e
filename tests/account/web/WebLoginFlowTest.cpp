// The web-view sheet's login, without the view, against the fake account service.
#include "account/web/WebLoginFlow.h"

#include "account/LoopbackServicesTest.h"
#include "fakes/FakeAccountService.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/LoopbackConfiguration.h"
#include "fakes/ScriptedAlerts.h"
#include "gallery/WidgetTests.h"
#include "platform/ServiceConfiguration.h"
#include "platform/UserDefaults.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/Localization.h"

#include <gtest/gtest.h>

#include <QNetworkAccessManager>

using namespace quorvel;
using account::WebLoginFlow;
using fakes::FakeHttpResponse;
using shell::SheetResponse;

namespace {

// Drives a WebLoginFlow with no view against the fake service; some tests rerun SetUp, which
// remakes the flow, the stores and the ending log but keeps the server, the fake service and the
// alerts.
class WebLogin : public account::test::LoopbackServicesTest {
protected:
    void SetUp() override
    {
        // The configured Google pair is registered with the fake service so that the exchange
        // comes from a known client.
        service_.addClient(QByteArray::fromStdString(configuration_.googleClientID()),
                           QByteArray::fromStdString(configuration_.googleClientSecret()));
        service_.code = "abc";
        endings_.clear();
        defaults_ = std::make_shared<platform::InMemoryUserDefaults>();
        credentials_ = shell::CredentialStore::makeInMemory();
        flow_ = WebLoginFlow::make({network_, configuration_, loginData(), *alerts_, std::chrono::milliseconds(2000)});
        // Every ending is appended, so a second ending from one flow would show up as a longer
        // vector.
        flow_->setEnding([this](SheetResponse response) { endings_.push_back(response); });
    }

    // Built on each call from the current stores, so it sees the ones a rerun of SetUp replaced.
    account::GoogleLoginDataFunction loginData() const { return {defaults_, credentials_}; }

    // The prefix must end in state=; appending the flow's own state gives the one answer it
    // accepts.
    QUrl answer(const QString& prefix) const
    {
        return QUrl(prefix + QString::fromStdString(flow_->state()));
    }
    bool ended() { return waitFor([&] { return !endings_.empty(); }); }
    int tokenRequests() const { return server_.received("POST", "/oauth/token").size(); }

    fakes::FakeHttpServer server_;
    fakes::FakeAccountService service_{server_};
    platform::ServiceConfiguration configuration_ = fakes::loopbackConfiguration(
        R"({"accountServiceAddress": ")" + server_.address().toStdString() + "\"}");
    std::shared_ptr<platform::UserDefaults> defaults_ = std::make_shared<platform::InMemoryUserDefaults>();
    std::shared_ptr<shell::CredentialStore> credentials_ = shell::CredentialStore::makeInMemory();
    std::shared_ptr<fakes::ScriptedAlerts> alerts_ = std::make_shared<fakes::ScriptedAlerts>();
    QNetworkAccessManager network_;
    std::shared_ptr<WebLoginFlow> flow_;
    std::vector<SheetResponse> endings_;
};

} // namespace

TEST_F(WebLogin, TheLoopbackAnswerIsExchangedWithTheEncodedGoogleFormAndStored)
{
    // A guest entry is stored first, to check that the Google sign-in adds its entry beside it
    // rather than replacing it.
    loginData().saveGuest();
    EXPECT_EQ(flow_->loginURL().toString(),
              server_.address() + QStringLiteral("/login_social?state=") + QString::fromStdString(flow_->state()));
    // False tells the view not to load the loopback address, where nothing answers; the flow takes
    // the code itself.
    EXPECT_FALSE(flow_->handleLoginRedirect(answer(QStringLiteral("http://127.0.0.1:5/cb?code=abc&state="))));
    ASSERT_TRUE(ended());

    const auto exchanges = server_.received("POST", "/oauth/token");
    ASSERT_EQ(exchanges.size(), 1);
    // The Google pair as configured; both are letters, digits, "-" and "_", which stay as they are.
    EXPECT_EQ(exchanges[0].body.toStdString(), "code=abc&client_id=" + configuration_.googleClientID() +
                                                   "&client_secret=" + configuration_.googleClientSecret() +
                                                   "&scope=userdata.read&grant_type=authorization_code");
    EXPECT_EQ(exchanges[0].header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(server_.received("GET", "/v1/me")[0].header("Authorization"), "Bearer " + service_.accessToken);
    EXPECT_EQ(endings_, std::vector{SheetResponse::OK});
    const auto stored = loginData().getUserGoogleAccountData();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->accessToken, service_.accessToken.toStdString());
    EXPECT_EQ(defaults_->stringForKey("lastLoginAccount"), "lee@example.com");
    EXPECT_EQ(loginData().storedLoginEntries()->count("Guest"), 1u);
    EXPECT_TRUE(alerts_->shown().empty());
}

TEST_F(WebLogin, ACodeWithEscapesIsSentEncoded)
{
    service_.code = "a+b&c";
    flow_->handleLoginRedirect(answer(QStringLiteral("http://127.0.0.1/?code=a%2Bb%26c&state=")));
    ASSERT_TRUE(ended());
    EXPECT_TRUE(server_.received("POST", "/oauth/token")[0].body.startsWith("code=a%2Bb%26c&client_id="));
    EXPECT_EQ(endings_, std::vector{SheetResponse::OK});
}

// follow is what handleLoginRedirect must return: https, a lookalike host and the loopback address
// inside another page's query are followed, while a loopback answer with a wrong, missing or empty
// part is not followed and sends nothing.
TEST_F(WebLogin, OnlyThisSheetsAnswerOverHttpToTheLoopbackAddressCounts)
{
    const struct {
        QString url;
        bool follow;
    } others[] = {
        {QStringLiteral("https://127.0.0.1/?code=x&state=") + QString::fromStdString(flow_->state()), true},
        {QStringLiteral("http://127.0.0.1.example/?code=x&state=") + QString::fromStdString(flow_->state()), true},
        {QStringLiteral("http://a/?r=http://127.0.0.1/?code=x&state=") + QString::fromStdString(flow_->state()), true},
        {QStringLiteral("http://127.0.0.1/?code=x&state=wrong"), false},
        {QStringLiteral("http://127.0.0.1/?code=x"), false},
        {QStringLiteral("http://127.0.0.1/?code=&state=") + QString::fromStdString(flow_->state()), false},
        {QStringLiteral("https://account.example/next"), true},
        {server_.address() + QStringLiteral("/next"), false},
    };
    for (const auto& other : others)
        EXPECT_EQ(flow_->handleLoginRedirect(QUrl(other.url)), other.follow) << other.url.toStdString();
    // settle gives any wrongly started request time to reach the server before the count is
    // checked.
    settle();
    EXPECT_EQ(tokenRequests(), 0);
    EXPECT_FALSE(flow_->hasSentCode());

    // The first genuine answer counts, and only once.
    flow_->handleLoginRedirect(answer(QStringLiteral("http://127.0.0.1/?code=abc&state=")));
    // The repeat is dropped, because the first answer has already been taken.
    flow_->handleLoginRedirect(answer(QStringLiteral("http://127.0.0.1/?code=abc&state=")));
    ASSERT_TRUE(ended());
    EXPECT_EQ(tokenRequests(), 1);
}

TEST_F(WebLogin, AFailedStepAlertsAndEndsWithCancel)
{
    // Each case scripts one failing reply for one step and names the alert that must be shown
    // last, with the flow ending in Cancel and nothing stored.
    const struct {
        const char* name;
        QByteArray method;
        QByteArray path;
        FakeHttpResponse response;
        QString alert;
        int attempts = 1;  // Qt sends a request again once when its connection closes unanswered
    } cases[] = {
        {"token 400", "POST", "/oauth/token", FakeHttpResponse::json(400, "{}"), shell::localized("Dialog_Google_Login_Failed")},
        {"token 401", "POST", "/oauth/token", FakeHttpResponse::json(401, "{}"),
         shell::localized("Dialog_Google_Login_undefined_error").replace(QStringLiteral("%d"), QStringLiteral("401"))},
        {"token without jti", "POST", "/oauth/token",
         FakeHttpResponse::json(200, R"({"access_token":"a","refresh_token":"r","token_type":"Bearer","expires_in":1,"scope":"s"})"),
         shell::localized("Dialog_Google_Login_Decoding_Failed")},
        {"token dropped", "POST", "/oauth/token", FakeHttpResponse::dropped(), shell::localized("Dialog_Google_Login_Failed"), 2},
        {"profile 500", "GET", "/v1/me", FakeHttpResponse::json(500, "{}"), shell::localized("Dialog_Google_Login_Decoding_Failed")},
        {"profile undecodable", "GET", "/v1/me", FakeHttpResponse::json(200, R"({"id":"u"})"),
         shell::localized("Dialog_Google_Login_Decoding_Failed")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The rerun gives a fresh flow and fresh stores, but alerts pile up across cases, so the
        // check reads the last message.
        SetUp();
        // The reply is scripted once per expected attempt, so a resent request meets the same
        // failure.
        for (int attempt = 0; attempt < c.attempts; ++attempt)
            server_.script(c.method, c.path, c.response);
        flow_->handleLoginRedirect(answer(QStringLiteral("http://127.0.0.1/?code=abc&state=")));
        ASSERT_TRUE(ended());
        EXPECT_EQ(endings_, std::vector{SheetResponse::Cancel});
        EXPECT_EQ(alerts_->messages().last(), c.alert);
        EXPECT_FALSE(loginData().getUserGoogleAccountData());
        EXPECT_FALSE(defaults_->stringForKey("lastLoginAccount"));
    }
}

TEST_F(WebLogin, ALostProfileLeavesTheSheetOpen)
{
    // Two drops cover the first profile request and its one resend.
    server_.script("GET", "/v1/me", FakeHttpResponse::dropped());
    server_.script("GET", "/v1/me", FakeHttpResponse::dropped());
    flow_->handleLoginRedirect(answer(QStringLiteral("http://127.0.0.1/?code=abc&state=")));
    ASSERT_TRUE(waitFor([&] { return server_.received("GET", "/v1/me").size() == 2; }));
    settle();
    // A lost profile read neither ends the flow nor alerts, so the sheet stays open.
    EXPECT_TRUE(endings_.empty());
    EXPECT_TRUE(alerts_->shown().empty());
}

TEST_F(WebLogin, ClosingDoesNotStopASentRequest)
{
    flow_->handleLoginRedirect(answer(QStringLiteral("http://127.0.0.1/?code=abc&state=")));
    // Closing ends with Cancel at once, while the token request is already out.
    flow_->closeLoginSheet();
    EXPECT_EQ(endings_, std::vector{SheetResponse::Cancel});
    // The sheet is gone; its requests hold the flow until they are answered, and the login is stored.
    flow_.reset();
    EXPECT_TRUE(waitFor([&] { return bool(loginData().getUserGoogleAccountData()); }));
    EXPECT_EQ(endings_, std::vector{SheetResponse::Cancel});
}

TEST_F(WebLogin, LoadFailuresByTheEnginesCodes)
{
    // Unknown scheme, invalid URL, an abort with the flag set, and a code outside the named ones
    // leave the flow running.
    flow_->loadFailed(WebLoginFlow::kErrorUnknownURLScheme, false);
    flow_->loadFailed(WebLoginFlow::kErrorInvalidURL, false);
    flow_->loadFailed(WebLoginFlow::kErrorAborted, true);
    flow_->loadFailed(-105, false);  // name not resolved
    settle();
    EXPECT_TRUE(endings_.empty());

    // An abort with the flag clear ends the flow with Cancel and no alert.
    flow_->loadFailed(WebLoginFlow::kErrorAborted, false);
    ASSERT_TRUE(ended());
    EXPECT_EQ(endings_, std::vector{SheetResponse::Cancel});
    EXPECT_TRUE(alerts_->shown().empty());

    SetUp();
    // On a fresh flow, a lost connection with the flag set ends it with the network-error alert.
    flow_->loadFailed(WebLoginFlow::kErrorInternetDisconnected, true);
    ASSERT_TRUE(ended());
    EXPECT_EQ(alerts_->messages().last(), shell::localized("Dialog_NetworkError"));
}
