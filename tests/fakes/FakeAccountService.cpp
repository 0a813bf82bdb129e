/*
 * Plays an OAuth-style account service on a FakeHttpServer; the routes it registers capture this
 * object, so it must outlive their use. A sign-in starts at a login page that answers with a
 * redirect carrying code and state, and may store a PKCE challenge. The token exchange then checks
 * the client, the grant, the code and any verifier against that challenge, and the profile checks
 * the bearer token. A refresh rotates the tokens in the public fields that those later checks
 * compare against.
 */
#include "fakes/FakeAccountService.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrlQuery>

namespace quorvel::fakes {
namespace {

const QByteArray kLoginPagePath = "/login_social/";

FakeHttpResponse oauthError(int status, const char* error)
{
    return FakeHttpResponse::json(status, QByteArray("{\"error\":\"") + error + "\"}");
}

} // namespace

// Turns '+' into a blank before percent-decoding, so "a%2Bb" still yields "a+b". Pieces without
// '=' are skipped and an empty body gives an empty map. For a repeated name the first value stays,
// because emplace keeps an existing key.
std::map<QByteArray, QByteArray> decodeForm(const QByteArray& body)
{
    std::map<QByteArray, QByteArray> pairs;
    for (const QByteArray& pair : body.split('&')) {
        const qsizetype equals = pair.indexOf('=');
        const auto decoded = [](QByteArray text) { return QByteArray::fromPercentEncoding(text.replace('+', ' ')); };
        if (equals >= 0)
            pairs.emplace(decoded(pair.left(equals)), decoded(pair.mid(equals + 1)));
    }
    return pairs;
}

FakeAccountService::FakeAccountService(FakeHttpServer& server) : server_(server)
{
    server_.route("POST", "/oauth/token", [this](const FakeHttpRequest& request) { return exchange(request); });
    server_.route("GET", "/v1/me", [this](const FakeHttpRequest& request) { return profile(request); });
}

void FakeAccountService::addClient(const QByteArray& id, const QByteArray& secret)
{
    // A second call with the same id replaces the secret.
    secrets_.insert_or_assign(id, secret);
    // The route is the percent-encoded id with '@' kept literal, so id "a b" is served at
    // "/login_social/a%20b".
    server_.route("GET", kLoginPagePath + QUrl::toPercentEncoding(QString::fromUtf8(id), "@"),
                  [this](const FakeHttpRequest& request) {
                      // The target is made into a full URL on this server so that
                      // redirectFromLoginPage can read its path and query.
                      const std::optional<QUrl> redirect = redirectFromLoginPage(server_.url(QString::fromUtf8(request.target)));
                      if (!redirect)
                          return oauthError(400, "invalid_request");
                      FakeHttpResponse found{302, {}};
                      found.headers = {{"Location", redirect->toEncoded()}};
                      return found;
                  });
}

void FakeAccountService::serveWebLoginPage(const QUrl& redirect)
{
    server_.route("GET", "/login_social", [this, redirect](const FakeHttpRequest& request) {
        const QUrlQuery query(server_.url(QString::fromUtf8(request.target)));
        FakeHttpResponse found{302, {}};
        // The code is percent-encoded; the state is appended as the page's query gives it.
        found.headers = {{"Location", redirect.toEncoded() + "?code=" + QUrl::toPercentEncoding(QString::fromUtf8(code)) +
                                          "&state=" + query.queryItemValue(QStringLiteral("state")).toUtf8()}};
        return found;
    });
}

std::optional<QUrl> FakeAccountService::redirectFromLoginPage(const QUrl& page)
{
    const QString path = page.path();
    // The tail of the path after "/login_social/" must be a client added through addClient.
    if (!path.startsWith(QString::fromLatin1(kLoginPagePath)) ||
        !secrets_.contains(path.mid(kLoginPagePath.size()).toUtf8()))
        return std::nullopt;
    const QUrlQuery query(page);
    const QString redirectUri = query.queryItemValue(QStringLiteral("redirect_uri"), QUrl::FullyDecoded);
    if (redirectUri.isEmpty())
        return std::nullopt;
    // PKCE is optional, but once a challenge is offered only S256 is accepted. The challenge is
    // kept for exchange, and a later page without one leaves it in force.
    if (query.hasQueryItem(QStringLiteral("code_challenge"))) {
        if (query.queryItemValue(QStringLiteral("code_challenge_method")) != QLatin1String("S256"))
            return std::nullopt;
        codeChallenge = query.queryItemValue(QStringLiteral("code_challenge")).toUtf8();
    }
    // With the default code "a+b&c" this appends "?code=a%2Bb%26c", so '+' and '&' survive the
    // trip to the exchange.
    QByteArray redirect = redirectUri.toUtf8() + "?code=" + QUrl::toPercentEncoding(QString::fromUtf8(code));
    if (query.hasQueryItem(QStringLiteral("state")))
        redirect += "&state=" + QUrl::toPercentEncoding(query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded));
    return QUrl::fromEncoded(redirect);
}

QByteArray FakeAccountService::tokenReply() const
{
    const QJsonObject reply{
        {"access_token", QString::fromUtf8(accessToken)}, {"refresh_token", QString::fromUtf8(refreshToken)},
        {"token_type", QString::fromUtf8(tokenType)},     {"expires_in", expiresIn},
        {"jti", QString::fromUtf8(jti)},                  {"scope", QString::fromUtf8(scope)},
    };
    // Built from the current fields, so it reflects tokens rotated by refresh.
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

QByteArray FakeAccountService::profileReply() const
{
    const QJsonObject reply{
        {"id", "u-1029"},
        {"name", "Lee"},
        {"email", QString::fromUtf8(email)},
        {"visitCount", 3},
        {"lastVisitData", "2026-12-01T08:00:00Z"},
        {"createdAt", "2025-03-14T09:26:53Z"},
        {"modifiedAt", "2026-12-01T08:00:00Z"},
        {"allowedPushMessage", false},
    };
    return QJsonDocument(reply).toJson(QJsonDocument::Compact);
}

FakeHttpResponse FakeAccountService::exchange(const FakeHttpRequest& request)
{
    // Content-Type must match exactly; a charset parameter makes it fail.
    if (request.header("Content-Type") != "application/x-www-form-urlencoded")
        return oauthError(400, "invalid_request");
    const std::map<QByteArray, QByteArray> form = decodeForm(request.body);
    // A refresh is handed on before any client check, because it carries the client pair in the
    // Authorization header rather than in the form.
    if (const auto grant = form.find("grant_type"); grant != form.end() && grant->second == "refresh_token")
        return refresh(request);
    const auto value = [&form](const char* name) {
        const auto found = form.find(name);
        return found == form.end() ? QByteArray() : found->second;
    };
    // A missing client_id or client_secret reads as empty and finds no client unless one was added
    // with an empty id.
    const auto secret = secrets_.find(value("client_id"));
    // The client is checked before the grant, so a bad client gives 401 even when the code is also
    // wrong.
    if (secret == secrets_.end() || secret->second != value("client_secret"))
        return oauthError(401, "invalid_client");
    if (value("grant_type") != "authorization_code" || value("code") != code)
        return oauthError(400, "invalid_grant");
    if (codeChallenge) {
        const QByteArray verifier = value("code_verifier");
        // The verifier's SHA-256 digest, base64url without '=' padding, must equal the stored
        // challenge; an empty verifier is always refused.
        const QByteArray challenge = QCryptographicHash::hash(verifier, QCryptographicHash::Sha256)
                                         .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        if (verifier.isEmpty() || challenge != *codeChallenge)
            return oauthError(400, "invalid_grant");
    }
    return FakeHttpResponse::json(200, tokenReply());
}

FakeHttpResponse FakeAccountService::refresh(const FakeHttpRequest& request)
{
    if (request.target != "/oauth/token??")
        return oauthError(400, "invalid_request");
    const QByteArray authorization = request.header("Authorization");
    if (!authorization.startsWith("Basic "))
        return oauthError(401, "invalid_client");
    // Decodes "id:secret"; a pair without a colon is refused by the next check.
    const QByteArray pair = QByteArray::fromBase64(authorization.mid(6));
    const qsizetype colon = pair.indexOf(':');
    const auto secret = secrets_.find(pair.left(colon));
    if (colon < 0 || secret == secrets_.end() || secret->second != pair.mid(colon + 1))
        return oauthError(401, "invalid_client");
    const std::map<QByteArray, QByteArray> form = decodeForm(request.body);
    const auto token = form.find("refresh_token");
    // The form must hold exactly grant_type and refresh_token, and the token must be the current
    // one. The client must equal refreshTokenClient, which exchange leaves unchanged.
    if (form.size() != 2 || token == form.end() || token->second != refreshToken || pair.left(colon) != refreshTokenClient)
        return oauthError(400, "invalid_grant");
    // Each refresh appends its turn number, so the first gives "acc.T0ken+/=1" and
    // "ref.T0ken+/=1". The old tokens then no longer match in profile or here.
    ++refreshes;
    const QByteArray turn = QByteArray::number(refreshes);
    accessToken = "acc.T0ken+/=" + turn;
    refreshToken = "ref.T0ken+/=" + turn;
    jti = "jti-" + turn;
    return FakeHttpResponse::json(200, tokenReply());
}

FakeHttpResponse FakeAccountService::profile(const FakeHttpRequest& request) const
{
    // Requires an exact match of tokenType, one blank and the current access token, e.g. "Bearer
    // acc.T0ken+/=".
    if (request.header("Authorization") != tokenType + " " + accessToken)
        return oauthError(401, "invalid_token");
    return FakeHttpResponse::json(200, profileReply());
}

} // namespace quorvel::fakes
