#pragma once

#include "fakes/FakeHttpServer.h"

#include <QByteArray>
#include <QUrl>

#include <map>
#include <optional>

namespace quorvel::fakes {

// The maker's account service on a FakeHttpServer: the social-login page of each client, the code
// exchange, the profile and the token refresh. It checks what a careful service would (client pair,
// form type, code, PKCE verifier, bearer token, refresh token) and answers 400 or 401 where they fail.
// Scripted and held answers on the server take precedence, so a test can make any step fail or wait.
//
// The refresh: POST "/oauth/token??" with the client pair as Basic authorization and the form
// "grant_type=refresh_token&refresh_token=…". Refresh tokens are bound to the client they were issued
// to and used once: each refresh hands out a new access and refresh token and the old ones stop
// working.
class FakeAccountService {
public:
    explicit FakeAccountService(FakeHttpServer& server);

    // A client the service knows, with its login page at "/login_social/<id>".
    void addClient(const QByteArray& id, const QByteArray& secret);

    // The login page of the web-view sheet at "/login_social": once the user signed in it redirects to
    // `redirect` with the code and the page's state.
    void serveWebLoginPage(const QUrl& redirect);

    // The browser's part: what the login page redirects to once the user signed in: the page's
    // redirect_uri with the code and the page's state. Nothing for a page this service does not serve.
    std::optional<QUrl> redirectFromLoginPage(const QUrl& page);

    QByteArray tokenReply() const;  // 200 body of the exchange
    QByteArray profileReply() const;  // 200 body of the profile

    // What the service hands out; tests change them before the sign-in.
    QByteArray code = "a+b&c";
    QByteArray accessToken = "acc.T0ken+/=";
    QByteArray refreshToken = "ref.T0ken+/=";
    QByteArray tokenType = "Bearer";
    QByteArray jti = "jti-4e1c";
    QByteArray scope = "userdata.read";
    qint64 expiresIn = 43199;
    QByteArray email = "lee@example.com";
    // The PKCE challenge of the last login page that carried one.
    std::optional<QByteArray> codeChallenge;
    // The client the current refresh token was issued to.
    QByteArray refreshTokenClient;
    int refreshes = 0;

private:
    FakeHttpResponse exchange(const FakeHttpRequest& request);
    FakeHttpResponse refresh(const FakeHttpRequest& request);
    FakeHttpResponse profile(const FakeHttpRequest& request) const;

    FakeHttpServer& server_;
    std::map<QByteArray, QByteArray> secrets_;
};

// The pairs of an application/x-www-form-urlencoded body, percent-decoded ("+" is a blank).
std::map<QByteArray, QByteArray> decodeForm(const QByteArray& body);

} // namespace quorvel::fakes
