// The browser sign-in against the fake account service on loopback.
#include "account/ZorLoginManager.h"

#include "account/SignInFixture.h"
#include "fakes/RefusingCredentialStore.h"
#include "fakes/TraceCapture.h"
#include "platform/LocalizedFormat.h"
#include "platform/SettingsUserDefaults.h"
#include "shell/Localization.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <filesystem>

using namespace quorvel;
using namespace std::chrono_literals;
using account::test::SignIn;
using fakes::FakeHttpResponse;
using shell::TessamLoginType;

namespace {

// Expected alert texts are looked up by key through the same localization call, so the assertions
// follow the current wording instead of fixing English strings.
QString alertText(const char* key)
{
    return shell::localized(key);
}

} // namespace

// Each press must make a new login page whose state is exactly 22 characters from the URL-safe
// base64 alphabet, and two presses may not share a state.
TEST_F(SignIn, TheGoogleButtonOpensTheLoginPageWithAFreshStateEachTime)
{
    const QUrl first = press();
    const QUrl second = press();
    // The server address is escaped because its dots would otherwise match any character; the
    // pattern is anchored at both ends, so any extra query item fails the match.
    const QRegularExpression page(QStringLiteral("^%1/login_social/%2\\?redirect_uri=Quorvel://login&state=[A-Za-z0-9_-]{22}$")
                                      .arg(QRegularExpression::escape(server_.address()),
                                           QString::fromStdString(configuration_->googleClientID())));
    EXPECT_TRUE(page.match(first.toString()).hasMatch()) << first.toString().toStdString();
    EXPECT_TRUE(page.match(second.toString()).hasMatch());
    EXPECT_NE(first, second);
    // A press with no argument leaves a Google request pending; other tests read an empty
    // requestLoginType as idle.
    EXPECT_EQ(manager_->requestLoginType(), TessamLoginType::Google);
}

TEST_F(SignIn, TheCodeIsExchangedWithTheExactFormThenTheProfileIsReadAndTheEntryStored)
{
    const QUrl page = press();
    // The code arrives percent-encoded, so the plus and ampersand inside it are data; the exchange
    // must forward those escapes unchanged instead of splitting the form at the ampersand.
    follow(QUrl(QStringLiteral("quorvel://login?code=a%2Bb%26c&state=") + stateOf(page)));
    ASSERT_TRUE(waitFor([&] { return mainViews_ == 1; }));

    const auto exchanges = server_.received("POST", "/oauth/token");
    ASSERT_EQ(exchanges.size(), 1);
    // The form is compared byte for byte, so the order code, client_id, client_secret, scope,
    // grant_type is fixed, and any reordering or re-escaping fails here.
    EXPECT_EQ(exchanges[0].body.toStdString(), "code=a%2Bb%26c&client_id=" + configuration_->googleClientID() +
                                                   "&client_secret=" + configuration_->googleClientSecret() +
                                                   "&scope=userdata.read&grant_type=authorization_code");
    EXPECT_EQ(exchanges[0].header("Content-Type"), "application/x-www-form-urlencoded");
    const auto profiles = server_.received("GET", "/v1/me");
    ASSERT_EQ(profiles.size(), 1);
    // The profile read must carry, as a bearer header, the access token the exchange returned.
    EXPECT_EQ(profiles[0].header("Authorization"), "Bearer " + service_.accessToken);

    const auto stored = loginData().getUserGoogleAccountData();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->email, "lee@example.com");
    EXPECT_EQ(stored->accessToken, service_.accessToken.toStdString());
    EXPECT_EQ(stored->refreshToken, service_.refreshToken.toStdString());
    EXPECT_EQ(stored->lastVisitData, "2026-12-01T08:00:00Z");
    // Only the email goes into the plain settings; the tokens are read back through the
    // credential-backed login data above.
    EXPECT_EQ(defaults_->stringForKey("lastLoginAccount"), "lee@example.com");
    EXPECT_EQ(loginData().lastLoginType(), TessamLoginType::Google);
    EXPECT_TRUE(alerts_->shown().empty());
}

TEST_F(SignIn, ASignInTheKeyringRefusesIsToldAndNotCountedAsDone)
{
    // The refusing store is put in place before useConfiguration, so the sign-in set up afterwards
    // runs against it.
    credentials_ = std::make_shared<fakes::RefusingCredentialStore>();
    useConfiguration("");
    follow(service_.redirectFromLoginPage(press()).value());
    ASSERT_TRUE(waitFor([&] { return !alerts_->shown().empty(); }));

    // A refused store must give exactly one alert, the NotKept text, with no main view, no pending
    // request, no last account and no entry.
    EXPECT_EQ(alerts_->messages(), QStringList{alertText("Dialog_Login_NotKept")});
    EXPECT_EQ(mainViews_, 0);
    EXPECT_FALSE(manager_->requestLoginType());  // idle: the user can sign in again
    EXPECT_FALSE(defaults_->stringForKey("lastLoginAccount"));
    EXPECT_FALSE(loginData().getUserGoogleAccountData());
}

TEST_F(SignIn, AfterASignInTheSettingsFileIsPrivateAndHoldsNeitherToken)
{
    QTemporaryDir config;
    const QString file = config.filePath(QStringLiteral("Quorvel/Quorvel.conf"));
    // The settings live in a real file under a temporary folder, so its mode bits and raw bytes
    // can be inspected after the sign-in.
    defaults_ = std::make_shared<platform::SettingsUserDefaults>(file);
    useConfiguration("");
    follow(service_.redirectFromLoginPage(press()).value());
    ASSERT_TRUE(waitFor([&] { return mainViews_ == 1; }));
    // synchronize writes pending values out first; without it the file could still lack the entry,
    // and the checks below would pass for nothing.
    defaults_->synchronize();

    namespace fs = std::filesystem;
    // Masking with perms::all drops the type and special bits, so the mode must be exactly 0600,
    // owner read and write, with nothing for group or others.
    EXPECT_EQ(fs::status(file.toStdString()).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    QFile settings(file);
    ASSERT_TRUE(settings.open(QIODevice::ReadOnly));
    const QByteArray contents = settings.readAll();
    EXPECT_TRUE(contents.contains("lee@example.com"));
    // Neither token nor the token id may reach the file, yet the login data below still finds the
    // account through the credential store.
    EXPECT_FALSE(contents.contains(service_.accessToken));
    EXPECT_FALSE(contents.contains(service_.refreshToken));
    EXPECT_FALSE(contents.contains(service_.jti));
    EXPECT_TRUE(loginData().getUserGoogleAccountData());
}

TEST_F(SignIn, OnlyTheAnswerToThisProcessesPendingSignInIsExchangedAndOnlyOnce)
{
    // A well-formed answer that arrives before any press has no pending sign-in to match and must
    // start nothing.
    follow(QUrl(QStringLiteral("quorvel://login?code=x&state=abc")));  // nothing pending
    const QUrl page = press();
    const QString state = stateOf(page);
    // The genuine answer is taken now, while this press's state is pending, and is followed only
    // after every foreign one has been tried.
    const QUrl genuine = service_.redirectFromLoginPage(page).value();
    // Each foreign answer breaks one rule: wrong state, no state, empty state, a host other than
    // login, or no host at all; the last two carry the right state, so the host is checked as
    // well.
    for (const QString& foreign : {QStringLiteral("quorvel://login?code=x&state=wrong"), QStringLiteral("quorvel://login?code=x"),
                                   QStringLiteral("quorvel://login?code=x&state="),
                                   QStringLiteral("quorvel://elsewhere?code=x&state=") + state,
                                   QStringLiteral("quorvel:?code=x&state=") + state})
        follow(QUrl(foreign));
    follow(genuine);
    // The second follow of the genuine answer must not start another exchange, because the first
    // one consumed the pending state.
    follow(genuine);
    ASSERT_TRUE(waitFor([&] { return mainViews_ == 1; }));
    EXPECT_EQ(server_.received("POST", "/oauth/token").size(), 1);
    // Decoded, the form shows that the escaped code reached the service as the single value a+b&c.
    EXPECT_EQ(decodedForm(server_.received("POST", "/oauth/token")[0])["code"], "a+b&c");
}

TEST_F(SignIn, ACodeTenMinutesAndASecondLateOrForASignedInAccountIsIgnored)
{
    QUrl genuine = service_.redirectFromLoginPage(press()).value();
    // Ten minutes and one second after the press lies just past the window in which an answer is
    // taken, so no exchange starts.
    clock_.advance(10min + 1s);
    follow(genuine);
    EXPECT_FALSE(manager_->hasRequestInFlight());

    genuine = service_.redirectFromLoginPage(press()).value();
    // With an account already recorded as signed in, a timely answer is ignored, but the pending
    // request stays.
    defaults_->set("lastLoginAccount", std::string("kim@example.com"));
    follow(genuine);
    EXPECT_FALSE(manager_->hasRequestInFlight());

    // Still waiting: once nobody is signed in, the same answer counts.
    defaults_->remove("lastLoginAccount");
    // The second press came after the first advance, so nine more minutes keeps the answer inside
    // its ten: pressed at 10m1s, followed at 19m1s.
    clock_.advance(9min);
    follow(genuine);
    ASSERT_TRUE(waitFor([&] { return mainViews_ == 1; }));
    EXPECT_EQ(server_.received("POST", "/oauth/token").size(), 1);
}

TEST_F(SignIn, AppleWith401AlertsTheStatusAndLeavesTheManagerIdle)
{
    const QUrl genuine = service_.redirectFromLoginPage(press(TessamLoginType::Apple)).value();
    server_.script("POST", "/oauth/token", FakeHttpResponse::json(401, R"({"error":"invalid_client"})"));
    follow(genuine);
    ASSERT_TRUE(waitFor([&] { return !alerts_->shown().empty(); }));

    const QString expected = QString::fromStdString(
        platform::formatWithInteger(shell::localizedText("Dialog_Apple_Login_undefined_error"), 401));
    EXPECT_EQ(alerts_->messages(), QStringList{expected});
    EXPECT_TRUE(expected.contains(QStringLiteral("401"))) << expected.toStdString();
    EXPECT_FALSE(manager_->requestLoginType());
    // After a failure the manager forgets both the login type and the client id it used.
    EXPECT_EQ(manager_->loginClientID(), "");
    const auto exchanges = server_.received("POST", "/oauth/token");
    ASSERT_EQ(exchanges.size(), 1);
    EXPECT_EQ(decodedForm(exchanges[0])["client_id"], configuration_->appleClientID());

    // The same answer followed again finds nothing pending, so no request starts and no account is
    // recorded.
    follow(genuine);
    EXPECT_FALSE(manager_->hasRequestInFlight());
    EXPECT_FALSE(defaults_->stringForKey("lastLoginAccount"));
}

TEST_F(SignIn, TheGuestButtonStoresTheGuestAndShowsTheMainView)
{
    manager_->enterAsGuest();
    ASSERT_TRUE(waitFor([&] { return mainViews_ == 1; }));
    EXPECT_EQ(defaults_->stringForKey("lastLoginAccount"), "Guest");
    EXPECT_FALSE(loginData().hasSignedInAccount());
}

TEST_F(SignIn, WithPKCETheVerifierMatchesThePagesChallenge)
{
    useConfiguration(R"("accountServiceTakesPKCE": true)");
    const QUrl page = press();
    EXPECT_TRUE(page.toString().contains(QStringLiteral("&code_challenge_method=S256")));
    follow(service_.redirectFromLoginPage(page).value());
    ASSERT_TRUE(waitFor([&] { return mainViews_ == 1; }));
    EXPECT_EQ(decodedForm(server_.received("POST", "/oauth/token")[0])["code_verifier"].size(), 43U);

    // A verifier that does not match is the service's 400.
    defaults_->remove("lastLoginAccount");
    const QUrl again = service_.redirectFromLoginPage(press()).value();
    // The last account is cleared above because a recorded account makes answers be ignored; the
    // altered challenge then makes the verifier fail, and the alert must carry the service's 400.
    service_.codeChallenge = "not-the-challenge";
    follow(again);
    ASSERT_TRUE(waitFor([&] { return !alerts_->shown().empty(); }));
    EXPECT_TRUE(alerts_->messages().front().contains(QStringLiteral("400"))) << alerts_->messages().join("|").toStdString();
}

TEST_F(SignIn, TheTraceNamesNoCodeTokenSecretOrBody)
{
    const fakes::TraceCapture trace;
    follow(service_.redirectFromLoginPage(press()).value());
    ASSERT_TRUE(waitFor([&] { return mainViews_ == 1; }));
    const std::string lines = trace.text();

    // The manager's name must appear, which proves the capture saw its trace; only then do the
    // absence checks below mean something.
    EXPECT_NE(lines.find("ZorLoginManager"), std::string::npos);
    // The code in decoded and escaped form, each token, the token id, the secret, and even the
    // words client_secret and Authorization must be absent, so no values, bodies or headers are
    // logged.
    for (const std::string& secret : {std::string("a+b&c"), std::string("a%2Bb%26c"), service_.accessToken.toStdString(),
                                      service_.refreshToken.toStdString(), service_.jti.toStdString(),
                                      configuration_->googleClientSecret(), std::string("client_secret"),
                                      std::string("Authorization")})
        EXPECT_EQ(lines.find(secret), std::string::npos) << secret;
}

namespace {

// name becomes the test's name, method and path pick the request the canned reply answers, and
// alertKey is the localization key of the one alert expected.
struct Failure {
    const char* name;
    const char* method;
    const char* path;
    FakeHttpResponse response;
    const char* alertKey;  // nullptr: no alert
};

class SignInFailure : public SignIn, public testing::WithParamInterface<Failure> {};

} // namespace

TEST_P(SignInFailure, ShowsItsAlertAndStoresNothing)
{
    const Failure& failure = GetParam();
    // The route answers every matching request with the copied response, so a resent request meets
    // the same failure.
    server_.route(failure.method, failure.path, [response = failure.response](const auto&) { return response; });
    follow(service_.redirectFromLoginPage(press()).value());
    // Done when the failing request has arrived, nothing is in flight, and an alert has shown if
    // one is expected.
    ASSERT_TRUE(waitFor([&] {
        return !server_.received(failure.method, failure.path).isEmpty() && !manager_->hasRequestInFlight() &&
               (!failure.alertKey || !alerts_->shown().empty());
    }));
    QCoreApplication::processEvents();  // whatever the reply queued

    if (failure.alertKey)
        EXPECT_EQ(alerts_->messages(), QStringList{alertText(failure.alertKey)});
    else
        EXPECT_TRUE(alerts_->shown().empty());
    EXPECT_EQ(mainViews_, 0);
    EXPECT_FALSE(defaults_->stringForKey("lastLoginAccount"));
    // Apart from the alert check, every case must leave no main view, no last account and no
    // loginAccountsInfo entry.
    EXPECT_FALSE(credentials_->read("loginAccountsInfo"));
}

// A never-answering exchange must end like a dropped one; a token reply without jti and any bad
// profile reply count as decoding failures; a dropped profile read is the only case with no alert.
INSTANTIATE_TEST_SUITE_P(
    Replies, SignInFailure,
    testing::Values(
        Failure{"ExchangeDropped", "POST", "/oauth/token", FakeHttpResponse::dropped(), "Dialog_Google_Login_Failed"},
        Failure{"ExchangeTimedOut", "POST", "/oauth/token", FakeHttpResponse::silent(), "Dialog_Google_Login_Failed"},
        Failure{"ExchangeWithoutJti", "POST", "/oauth/token",
                FakeHttpResponse::json(200, R"({"access_token":"a","refresh_token":"r","token_type":"Bearer","expires_in":1,"scope":"s"})"),
                "Dialog_Google_Login_Decoding_Failed"},
        Failure{"Profile500", "GET", "/v1/me", FakeHttpResponse::json(500, "{}"), "Dialog_Google_Login_Decoding_Failed"},
        Failure{"ProfileNotJson", "GET", "/v1/me", FakeHttpResponse{200, "<html>"}, "Dialog_Google_Login_Decoding_Failed"},
        Failure{"ProfileDropped", "GET", "/v1/me", FakeHttpResponse::dropped(), nullptr}),
    [](const testing::TestParamInfo<Failure>& info) { return std::string(info.param.name); });
