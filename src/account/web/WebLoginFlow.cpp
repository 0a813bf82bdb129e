/*
 * Drives the sign-in as a chain of asynchronous steps. A matching loopback redirect sends the code
 * to the token request; the token reply leads to the profile request, and the profile reply leads
 * to storing the login entry. Each end goes through endSheet, which runs the Ending at most once.
 * Each network callback holds the flow by shared_ptr through whenFinished, so the chain completes
 * even after the sheet closed; the store's callback holds it only weakly. Failures that carry an
 * alert post it to the main queue and end with Cancel once it is shown.
 */
#include "account/web/WebLoginFlow.h"

#include "account/AccountServiceRequests.h"
#include "platform/FormBody.h"
#include "platform/LocalizedFormat.h"
#include "platform/MainQueue.h"
#include "platform/ServiceConfiguration.h"
#include "platform/Trace.h"
#include "shell/window/Alerts.h"
#include "shell/Localization.h"
#include "platform/NetworkReplies.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QUrlQuery>

// Traces name steps and statuses only: never a code, a token, a secret or a form body.
namespace quorvel::account {
namespace {

// Only this exact host counts as the service's answer: "localhost" or another loopback spelling is
// followed like any other address.
constexpr const char* kLoopbackHost = "127.0.0.1";

std::string randomState()
{
    // 16 random bytes from the system generator, filled as 16 / 4 = 4 32-bit words. Base64url
    // without padding turns them into 22 characters that need no escaping in the query.
    QByteArray bytes(16, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals).toStdString();
}

std::string_view bodyText(const QByteArray& body)
{
    // A view into the reply's bytes, valid only while `body` lives; both callers keep it alive
    // across the decode.
    return {body.constData(), static_cast<std::size_t>(body.size())};
}

} // namespace

std::shared_ptr<WebLoginFlow> WebLoginFlow::make(Services services)
{
    // `new` is used because the constructor is private. The flow has to live in a shared_ptr,
    // since its callbacks call shared_from_this.
    return std::shared_ptr<WebLoginFlow>(new WebLoginFlow(std::move(services)));
}

WebLoginFlow::WebLoginFlow(Services services) : services_(std::move(services)), state_(randomState()) {}

QUrl WebLoginFlow::loginURL() const
{
    // The state needs no escaping, being base64url; StrictMode rejects a malformed address rather
    // than repairing it.
    return QUrl(QString::fromStdString(services_.configuration.loginBaseURLString() + "?state=" + state_),
                QUrl::StrictMode);
}

bool WebLoginFlow::handleLoginRedirect(const QUrl& url)
{
    if (url.scheme() != QLatin1String("http") || url.host() != QLatin1String(kLoopbackHost))
        return true;
    if (codeSent_) {
        platform::trace("WebLoginFlow: a later answer of the login page is ignored");
        return false;
    }
    const QUrlQuery query(url);
    const std::string state = query.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded).toStdString();
    const std::string code = query.queryItemValue(QStringLiteral("code"), QUrl::FullyDecoded).toStdString();
    // An answer with a missing or different state, or an empty code, is refused and not followed.
    // It leaves codeSent_ unset, so a later valid answer can still be taken.
    if (state != state_ || code.empty()) {
        platform::trace("WebLoginFlow: an answer without this sheet's state or without a code is ignored");
        return false;
    }
    // The flag is set before the request, so a second redirect arriving meanwhile is refused.
    // Returning false keeps the browser off the loopback address.
    codeSent_ = true;
    getAuthorizedToken(code);
    return false;
}

void WebLoginFlow::loadFailed(int errorCode, bool showsURL)
{
    switch (errorCode) {
    // Offline: an alert, then Cancel.
    case kErrorInternetDisconnected:
        endSheetWithAlert(shell::localized("Dialog_NetworkError"));
        return;
    case kErrorAborted:
        // A load given up before any page showed leaves nothing to sign in with; the refused
        // loopback answer is given up too, and its code is already on its way.
        if (!showsURL && !codeSent_)
            platform::postToMain([self = shared_from_this()] { self->closeLoginSheet(); });
        return;
    // Address and scheme errors end nothing; the sheet stays open.
    case kErrorInvalidURL:
    case kErrorDisallowedURLScheme:
    case kErrorUnknownURLScheme:
        return;
    // Any other error is only traced, and the user can still close the sheet.
    default:
        platform::trace("WebLoginFlow: the page did not load, error", errorCode);
        return;
    }
}

void WebLoginFlow::closeLoginSheet()
{
    endSheet(shell::SheetResponse::Cancel);
}

void WebLoginFlow::whenFinished(QNetworkReply* reply, std::function<void(WebLoginFlow&, QNetworkReply&)> done)
{
    // The reply is the connection's context, so the connection goes with it. deleteLater leaves
    // the reply readable for `done` during this call.
    QObject::connect(reply, &QNetworkReply::finished, reply, [self = shared_from_this(), reply, done = std::move(done)] {
        reply->deleteLater();
        done(*self, *reply);
    });
}

void WebLoginFlow::getAuthorizedToken(const std::string& code)
{
    const platform::ServiceConfiguration& configuration = services_.configuration;
    // A non-https token address yields no request; the code is then never sent, and the sheet ends
    // with an alert.
    const std::optional<QNetworkRequest> request = tokenRequest(configuration, services_.timeout);
    if (!request) {
        platform::trace("WebLoginFlow: the token address is not https; nothing is sent");
        endSheetWithAlert(shell::localized("Dialog_Google_Login_Failed"));
        return;
    }
    const std::string clientID = configuration.googleClientID();
    const std::string clientSecret = configuration.googleClientSecret();
    const std::string scope = configuration.scope();
    const std::string grantType = configuration.grantType();
    const std::string body = platform::formURLEncoded(
        {{"code", code}, {"client_id", clientID}, {"client_secret", clientSecret}, {"scope", scope}, {"grant_type", grantType}});
    platform::trace("WebLoginFlow: the login code goes to the token request");
    // whenFinished takes the reply and deletes it once it finishes.
    whenFinished(services_.network.post(*request, QByteArray::fromStdString(body)),
                 [](WebLoginFlow& self, QNetworkReply& reply) { self.tokenReplied(reply); });
}

void WebLoginFlow::tokenReplied(QNetworkReply& reply)
{
    const std::optional<int> status = platform::httpStatus(reply);
    // Transport errors are checked before the status, so a failed connection always gets the
    // alert.
    if (platform::isTransportError(reply)) {
        platform::trace("WebLoginFlow: the token request failed:", reply.error());
        endSheetWithAlert(shell::localized("Dialog_Google_Login_Failed"));
        return;
    }
    // Neither a transport error nor an HTTP status: this is only traced, and the sheet stays open.
    if (!status) {
        platform::trace("WebLoginFlow: the token request got no HTTP answer");
        return;
    }
    // A 400 gets the plain failure alert; any other non-200 status, say 503, gets an alert with
    // that number put into the localized text.
    if (*status == 400) {
        endSheetWithAlert(shell::localized("Dialog_Google_Login_Failed"));
        return;
    }
    if (*status != 200) {
        platform::trace("WebLoginFlow: the token request was answered", *status);
        const QString format = shell::localized("Dialog_Google_Login_undefined_error");
        endSheetWithAlert(QString::fromStdString(platform::formatWithInteger(format.toStdString(), *status)));
        return;
    }
    const QByteArray body = reply.readAll();
    const std::optional<GoogleAccessData> accessData = decodeGoogleAccessData(bodyText(body));
    if (!accessData) {
        platform::trace("WebLoginFlow: the token reply does not decode");
        endSheetWithAlert(shell::localized("Dialog_Google_Login_Decoding_Failed"));
        return;
    }
    requestUserProfile(*accessData);
}

void WebLoginFlow::requestUserProfile(const GoogleAccessData& accessData)
{
    // A non-https profile address sends nothing and ends nothing, so the sheet stays open.
    const std::optional<QNetworkRequest> request = profileRequest(services_.configuration, accessData, services_.timeout);
    if (!request) {
        platform::trace("WebLoginFlow: the profile address is not https; nothing is sent");
        return;
    }
    // The lambda captures accessData by value, so the token data outlives this call until the
    // profile reply comes.
    whenFinished(services_.network.get(*request), [accessData](WebLoginFlow& self, QNetworkReply& reply) {
        self.profileReplied(reply, accessData);
    });
}

void WebLoginFlow::profileReplied(QNetworkReply& reply, const GoogleAccessData& accessData)
{
    // A lost profile leaves the sheet open: the user can close it.
    if (platform::isTransportError(reply) || !platform::httpStatus(reply)) {
        platform::trace("WebLoginFlow: the profile request failed:", reply.error());
        return;
    }
    const int status = *platform::httpStatus(reply);
    const QByteArray body = reply.readAll();
    const std::optional<GoogleLoginUserProfileData> profile =
        status == 200 ? decodeGoogleLoginUserProfileData(bodyText(body)) : std::nullopt;
    if (!profile) {
        platform::trace("WebLoginFlow: no profile from the reply, status", status);
        endSheetWithAlert(shell::localized("Dialog_Google_Login_Decoding_Failed"));
        return;
    }
    saveLoginAccount(*profile, accessData);
}

void WebLoginFlow::saveLoginAccount(const GoogleLoginUserProfileData& profile, const GoogleAccessData& accessData)
{
    // Signed in once the credential store holds the entry: one the keyring refuses is no sign-in.
    const auto kept = [weak = weak_from_this()](bool saved) {
        // Held weakly: a store answer that comes after the flow is gone does nothing.
        if (const auto self = weak.lock())
            self->loginEntryKept(saved);
    };
    // A false return from saveSignIn counts as a refused entry at once, through the same path as a
    // failed save.
    if (!services_.loginData.saveSignIn(GoogleAccountData::make(profile, accessData), shell::TessamLoginType::Google,
                                        kept))
        loginEntryKept(false);
}

void WebLoginFlow::loginEntryKept(bool saved)
{
    if (!saved) {
        endSheetWithAlert(shell::localized("Dialog_Login_NotKept"));
        return;
    }
    platform::trace("WebLoginFlow: signed in");
    endSheet(shell::SheetResponse::OK);
}

void WebLoginFlow::endSheetWithAlert(const QString& message)
{
    // The alert is modal: on a turn of its own, and the sheet ends once it is answered.
    platform::postToMain([self = shared_from_this(), message] {
        self->services_.alerts.showAlert(message);
        self->endSheet(shell::SheetResponse::Cancel);
    });
}

void WebLoginFlow::endSheet(shell::SheetResponse response)
{
    // std::exchange sets ended_ and returns its old value, so only the first end passes. With no
    // ending set, as after the sheet's destructor, the end is only recorded.
    if (std::exchange(ended_, true))
        return;
    if (ending_)
        ending_(response);
}

} // namespace quorvel::account
