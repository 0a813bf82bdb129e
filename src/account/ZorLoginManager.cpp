/*
 * Runs the browser sign-in as an authorization-code exchange. startBrowserSignIn builds the login
 * page with a random state and an optional PKCE challenge and keeps both in pending_.
 * getAuthorizeToken admits a returning code only through acceptsCode; the token reply then leads
 * to the profile request and the profile to the stored login entry. Every request goes through
 * send, which records the reply as inFlight_ and drops its answer once generation_ has moved on.
 * clearSignIn runs on sign-out, on failure and in the destructor; it bumps the generation, forgets
 * the pending code and client credentials, and aborts the request under way.
 */
#include "account/ZorLoginManager.h"

#include "account/AccountServiceRequests.h"
#include "platform/FormBody.h"
#include "platform/LocalizedFormat.h"
#include "platform/MainQueue.h"
#include "platform/ServiceConfiguration.h"
#include "platform/Trace.h"
#include "shell/window/Alerts.h"
#include "shell/Localization.h"

#include <QCryptographicHash>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>

#include <array>

// Traces here name steps and statuses only: never a code, a token, a secret, a form body or an entry.
namespace quorvel::account {
namespace {

// The redirect sent with the login page; acceptsCode expects the returning link's host to be
// kRedirectHost.
constexpr const char* kRedirectURI = "Quorvel://login";
constexpr const char* kRedirectHost = "login";
// Configuration flag that turns on the PKCE verifier and challenge.
constexpr const char* kPKCEKey = "accountServiceTakesPKCE";

std::string base64URL(const QByteArray& bytes)
{
    // Uses the URL-safe alphabet without padding, so the result can go into a query or a form
    // without escaping.
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

std::string randomBase64URL(std::size_t byteCount)
{
    // Each byte comes from the system generator; 16 bytes give a 22-character text and 32 bytes a
    // 43-character one.
    QByteArray bytes(static_cast<qsizetype>(byteCount), Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(QRandomGenerator::system()->bounded(256));
    return base64URL(bytes);
}

std::string pkceChallenge(const std::string& verifier)
{
    // The S256 challenge is the base64url form of the verifier's SHA-256 digest, 43 characters
    // long.
    return base64URL(QCryptographicHash::hash(QByteArray::fromStdString(verifier), QCryptographicHash::Sha256));
}

// A failure below HTTP: no answer, or one cut off by the connection (closed, timed out, cancelled,
// refused, TLS, proxy). Any HTTP status, 4xx and 5xx included, is an answer.
bool isTransportFailure(const QNetworkReply& reply)
{
    const QNetworkReply::NetworkError error = reply.error();
    // This enum range holds the connection and proxy errors; content and protocol errors lie above
    // it and count as answers when a status arrived.
    const bool networkError = error >= QNetworkReply::ConnectionRefusedError && error <= QNetworkReply::UnknownProxyError;
    // Without a status attribute, no HTTP answer came back at all.
    return networkError || !reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
}

int statusCodeOf(const QNetworkReply& reply)
{
    return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

const char* alertKey(shell::TessamLoginType type, LoginErrorKind kind)
{
    // Any type other than Apple gets the Google keys.
    const bool apple = type == shell::TessamLoginType::Apple;
    switch (kind) {
    case LoginErrorKind::statusCode: return apple ? "Dialog_Apple_Login_undefined_error" : "Dialog_Google_Login_undefined_error";
    case LoginErrorKind::requestFailed: return apple ? "Dialog_Apple_Login_Failed" : "Dialog_Google_Login_Failed";
    case LoginErrorKind::decodingFailed:
        return apple ? "Dialog_Apple_Login_Decoding_Failed" : "Dialog_Google_Login_Decoding_Failed";
    }
    return "";
}

} // namespace

// Scope and grant type are read once here and kept for every token request.
ZorLoginManager::ZorLoginManager(Services services, QObject* parent)
    : QObject(parent),
      services_(std::move(services)),
      scope_(services_.configuration.scope()),
      grantType_(services_.configuration.grantType())
{
}

ZorLoginManager::~ZorLoginManager()
{
    // Aborts a reply still under way and drops its answer by bumping the generation.
    clearSignIn();
}

void ZorLoginManager::startBrowserSignIn(shell::TessamLoginType type, std::function<void()> noBrowser)
{
    const platform::ServiceConfiguration& configuration = services_.configuration;
    // Bumped before the abort, so the aborted reply's handler sees an older generation and skips
    // its continuation; a noBrowser callback left from an earlier sign-in is dropped the same way.
    ++generation_;
    if (inFlight_)
        inFlight_->abort();
    requestLoginType_ = type;
    const bool apple = type == shell::TessamLoginType::Apple;
    loginClientID_ = apple ? configuration.appleClientID() : configuration.googleClientID();
    loginClientSecret_ = apple ? configuration.appleClientSecret() : configuration.googleClientSecret();

    // The state is 16 random bytes, and startedAt starts the ten-minute lifetime that acceptsCode
    // checks.
    PendingCode pending{randomBase64URL(16), std::nullopt, services_.clock.now()};
    std::optional<std::string> challenge;
    if (configuration.flag(kPKCEKey)) {
        pending.codeVerifier = randomBase64URL(32);
        challenge = pkceChallenge(*pending.codeVerifier);
    }
    const QUrl page = socialLoginPage(pending.state, challenge);
    // Replacing pending_ makes a code from an earlier sign-in fail the state check.
    pending_ = std::move(pending);
    platform::trace("ZorLoginManager: the social-login page opens in the browser");
    // Without an opener nothing is shown, yet the sign-in still waits for a code.
    if (!services_.openLoginPage)
        return;
    services_.openLoginPage(page, [self = QPointer<ZorLoginManager>(this), generation = generation_,
                                   noBrowser = std::move(noBrowser)] {
        // Only while this sign-in still waits: a newer one or a sign-out has its own course.
        if (!self || generation != self->generation_)
            return;
        platform::trace("ZorLoginManager: no browser opened the social-login page");
        // The sign-in is dropped before noBrowser runs, so the sign-in inside the window starts
        // from idle.
        self->clearSignIn();
        if (noBrowser)
            noBrowser();
    });
}

void ZorLoginManager::completeWebSignIn()
{
    platform::trace("ZorLoginManager: signed in inside the window");
    clearSignIn();
    showMainSplitViewController();
}

QUrl ZorLoginManager::socialLoginPage(const std::string& state, const std::optional<std::string>& codeChallenge) const
{
    // The client id is one path component; the redirect stays readable, as the service expects it.
    std::string page = services_.configuration.loginBaseURLString() + "/" +
                       QUrl::toPercentEncoding(QString::fromStdString(loginClientID_), "@").toStdString() +
                       "?redirect_uri=" + kRedirectURI + "&state=" + state;
    if (codeChallenge)
        page += "&code_challenge=" + *codeChallenge + "&code_challenge_method=S256";
    return QUrl(QString::fromStdString(page), QUrl::StrictMode);
}

void ZorLoginManager::enterAsGuest()
{
    services_.loginData.saveGuest();
    showMainSplitViewController();
}

void ZorLoginManager::clearSignIn()
{
    ++generation_;
    pending_.reset();
    requestLoginType_.reset();
    loginClientID_.clear();
    loginClientSecret_.clear();
    if (inFlight_)
        inFlight_->abort();
}

void ZorLoginManager::showMainSplitViewController()
{
    // Posted, so the view swap runs after the current call returns rather than inside a network
    // reply or a store callback.
    if (services_.showMainView)
        platform::postToMain(services_.showMainView);
}

void ZorLoginManager::showLoginViewController()
{
    if (services_.showLoginView)
        platform::postToMain(services_.showLoginView);
}

bool ZorLoginManager::acceptsCode(const std::string& state, const std::string& host)
{
    // A signed-in account rejects any code first, even one that matches the pending state.
    if (services_.loginData.hasSignedInAccount()) {
        platform::trace("ZorLoginManager: an account is signed in; the login code is ignored");
        return false;
    }
    if (!pending_) {
        platform::trace("ZorLoginManager: no sign-in waits for a code; the login code is ignored");
        return false;
    }
    // A sign-in started eleven minutes before the link arrives is past the lifetime; dropping
    // pending_ makes later links fail at the first check.
    if (services_.clock.now() - pending_->startedAt > kSignInLifetime) {
        platform::trace("ZorLoginManager: the sign-in expired; the login code is ignored");
        pending_.reset();
        return false;
    }
    // A link that is not the service's answer leaves the sign-in waiting for the real one.
    if (host != kRedirectHost || state.empty() || state != pending_->state) {
        platform::trace("ZorLoginManager: a login link without this sign-in's host and state is ignored");
        return false;
    }
    return true;
}

void ZorLoginManager::getAuthorizeToken(const std::string& code, const std::string& state, const std::string& host)
{
    if (code.empty() || !acceptsCode(state, host))
        return;
    // The verifier is copied before the reset, and the reset makes the code usable once: a
    // repeated link finds nothing waiting.
    const std::optional<std::string> codeVerifier = pending_->codeVerifier;
    pending_.reset();
    requestToken(code, codeVerifier);
}

void ZorLoginManager::send(QNetworkReply* reply, std::function<void(QNetworkReply&)> done)
{
    // Only the newest reply is tracked, and clearSignIn aborts that one.
    inFlight_ = reply;
    connect(reply, &QNetworkReply::finished, this, [this, reply, generation = generation_, done = std::move(done)] {
        // deleteLater rather than an immediate delete, because done still reads the reply in this
        // call.
        reply->deleteLater();
        // An older reply that finishes late must not clear the record of a newer one.
        if (inFlight_ == reply)
            inFlight_ = nullptr;
        // The generation captured at send time must still be current; after a new sign-in or
        // clearSignIn, the answer is dropped.
        if (generation == generation_)
            done(*reply);
    });
}

void ZorLoginManager::requestToken(const std::string& code, const std::optional<std::string>& codeVerifier)
{
    const std::optional<QNetworkRequest> request = tokenRequest(services_.configuration, services_.timeout);
    if (!request) {
        platform::trace("ZorLoginManager: the token address is not https; nothing is sent");
        showLoginErrorAlert(LoginErrorKind::requestFailed);
        return;
    }
    std::vector<platform::FormField> form{{"code", code},
                                          {"client_id", loginClientID_},
                                          {"client_secret", loginClientSecret_},
                                          {"scope", scope_},
                                          {"grant_type", grantType_}};
    // Sent only when the sign-in made a PKCE challenge, so the service can check the verifier
    // against it.
    if (codeVerifier)
        form.emplace_back("code_verifier", *codeVerifier);
    platform::trace("ZorLoginManager: the login code goes to the token request");
    send(services_.network.post(*request, QByteArray::fromStdString(platform::formURLEncoded(form))),
         [this](QNetworkReply& reply) { tokenReplied(reply); });
}

void ZorLoginManager::tokenReplied(QNetworkReply& reply)
{
    // Checked in this order: a transport failure, then any status other than 200, whose number
    // goes into the alert, then a body that does not decode.
    if (isTransportFailure(reply)) {
        platform::trace("ZorLoginManager: the token request failed:", reply.error());
        showLoginErrorAlert(LoginErrorKind::requestFailed);
        return;
    }
    const int status = statusCodeOf(reply);
    if (status != 200) {
        platform::trace("ZorLoginManager: the token request was answered", status);
        showLoginErrorAlert(LoginErrorKind::statusCode, status);
        return;
    }
    const QByteArray body = reply.readAll();
    const std::optional<GoogleAccessData> accessData = decodeGoogleAccessData(std::string_view(body.data(), body.size()));
    if (!accessData) {
        platform::trace("ZorLoginManager: the token reply does not decode");
        showLoginErrorAlert(LoginErrorKind::decodingFailed);
        return;
    }
    requestUserProfile(*accessData);
}

void ZorLoginManager::requestUserProfile(const GoogleAccessData& accessData)
{
    const std::optional<QNetworkRequest> request = profileRequest(services_.configuration, accessData, services_.timeout);
    // No alert is shown here, and the sign-in state is left as it is.
    if (!request) {
        platform::trace("ZorLoginManager: the profile address is not https; nothing is sent");
        return;
    }
    send(services_.network.get(*request), [this, accessData](QNetworkReply& reply) { profileReplied(reply, accessData); });
}

void ZorLoginManager::profileReplied(QNetworkReply& reply, const GoogleAccessData& accessData)
{
    // A lost profile ends the sign-in quietly; the user can press the button again.
    if (isTransportFailure(reply)) {
        platform::trace("ZorLoginManager: the profile request failed:", reply.error());
        return;
    }
    const int status = statusCodeOf(reply);
    const QByteArray body = reply.readAll();
    // Any status other than 200 is treated as an undecodable profile, so it gets the
    // decoding-failed alert rather than a status alert.
    const std::optional<GoogleLoginUserProfileData> profile =
        status == 200 ? decodeGoogleLoginUserProfileData(std::string_view(body.data(), body.size())) : std::nullopt;
    if (!profile) {
        platform::trace("ZorLoginManager: no profile from the reply, status", status);
        showLoginErrorAlert(LoginErrorKind::decodingFailed);
        return;
    }
    saveLoginAccount(*profile, accessData);
}

void ZorLoginManager::saveLoginAccount(const GoogleLoginUserProfileData& profile, const GoogleAccessData& accessData)
{
    // Google is the fallback when no login type is recorded.
    const shell::TessamLoginType type = requestLoginType_.value_or(shell::TessamLoginType::Google);
    // Signed in once the credential store holds the entry: one the keyring refuses is no sign-in.
    const auto kept = [self = QPointer<ZorLoginManager>(this)](bool saved) {
        // The store may answer later; the QPointer drops an answer meant for a destroyed manager.
        if (self)
            self->loginEntryKept(saved);
    };
    // A false return from saveSignIn is handled as an entry that was not kept.
    if (!services_.loginData.saveSignIn(GoogleAccountData::make(profile, accessData), type, kept))
        loginEntryKept(false);
}

void ZorLoginManager::loginEntryKept(bool saved)
{
    if (!saved) {
        // The text is fetched now and the Alerts reference is captured, so the queued alert does
        // not depend on the manager's state.
        platform::postToMain([&alerts = services_.alerts, message = shell::localized("Dialog_Login_NotKept")] {
            alerts.showAlert(message);
        });
        // Clearing right after queueing leaves the sign-in idle before the alert shows.
        clearSignIn();
        return;
    }
    platform::trace("ZorLoginManager: signed in");
    showMainSplitViewController();
}

void ZorLoginManager::showLoginErrorAlert(LoginErrorKind kind, int statusCode)
{
    // No login type means the sign-in was cleared or never started, so no alert belongs to it.
    if (!requestLoginType_)
        return;
    const std::string key = alertKey(*requestLoginType_, kind);
    QString message = shell::localized(key);
    if (kind == LoginErrorKind::statusCode)
        message = QString::fromStdString(platform::formatWithInteger(message.toStdString(), statusCode));
    // The alert is modal: queued, so the sign-in is idle before it shows.
    platform::postToMain([&alerts = services_.alerts, message] { alerts.showAlert(message); });
    // Every error alert ends the sign-in; the user starts again with the button.
    clearSignIn();
}

} // namespace quorvel::account
