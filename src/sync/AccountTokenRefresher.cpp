#include "sync/AccountTokenRefresher.h"

#include "platform/FormBody.h"
#include "platform/ServiceConfiguration.h"
#include "platform/Trace.h"
#include "sync/SyncHttp.h"

#include <QUrl>

namespace quorvel::sync {
namespace {

// The client pair of the login type that signed in: the refresh token was issued to that client.
std::string basicAuthorization(const platform::ServiceConfiguration& configuration,
                               std::optional<shell::TessamLoginType> type)
{
    const bool apple = type == shell::TessamLoginType::Apple;
    const std::string pair = apple ? configuration.appleClientID() + ":" + configuration.appleClientSecret()
                                   : configuration.googleClientID() + ":" + configuration.googleClientSecret();
    return "Basic " + QByteArray::fromStdString(pair).toBase64().toStdString();
}

// The token service's refusal of a grant (OAuth's invalid_grant, invalid_client): 400 or 401.
bool isRefusedGrant(int status)
{
    return status == 400 || status == 401;
}

// The new entry: the reply's tokens, the rest of the old entry.
account::GoogleAccountData refreshedEntry(const account::GoogleAccountData& old, const account::GoogleAccessData& reply)
{
    account::GoogleAccountData entry = old;
    entry.accessToken = reply.access_token;
    entry.refreshToken = reply.refresh_token;
    entry.tokenType = reply.token_type;
    entry.expiresIn = reply.expires_in;
    entry.jti = reply.jti;
    entry.scope = reply.scope;
    return entry;
}

} // namespace

struct AccountTokenRefresher::State : std::enable_shared_from_this<State> {
    explicit State(Services services) : services(std::move(services)) {}

    StrokeUploadContext freshContext() const
    {
        StrokeUploadContext context;
        context.reporter = services.reporter;
        return context;
    }
    void answered(const StrokeUploadContext& context, const account::GoogleAccountData& old, const SyncReply& reply,
                  const std::function<void(bool)>& done);

    Services services;
    StrokeUploadContext context = freshContext();
};

AccountTokenRefresher::AccountTokenRefresher(Services services)
    : state_(std::make_shared<State>(std::move(services)))
{
}

void AccountTokenRefresher::refresh(std::function<void(bool refreshed)> done)
{
    reissueAccessTokenUsingRefreshTokenWithCompletion(std::move(done));
}

void AccountTokenRefresher::reissueAccessTokenUsingRefreshTokenWithCompletion(std::function<void(bool refreshed)> done)
{
    const StrokeUploadContext context = state_->context;
    const std::optional<account::GoogleAccountData> entry = state_->services.loginData.getUserGoogleAccountData();
    if (!entry) {
        platform::trace("reissueAccessToken: no login entry... return");
        context.report(SyncError::googleLoginInfoNotFoundError);
        done(false);
        return;
    }
    SyncHttp::Request request;
    request.method = "POST";
    // The service's refresh address carries an empty query, as it always has.
    request.url = QUrl(QString::fromStdString(state_->services.configuration.tokenRequestURL() + "??"));
    request.contentType = "application/x-www-form-urlencoded";
    request.body = std::make_shared<const std::string>("grant_type=refresh_token&refresh_token=" +
                                                       platform::percentEncoded(entry->refreshToken));
    const std::string authorization =
        basicAuthorization(state_->services.configuration, state_->services.loginData.lastLoginType());
    const auto start = state_->services.http.send(
        request, authorization, context, [state = state_, context, old = *entry, done](SyncReply reply) {
            state->answered(context, old, reply, done);
        });
    if (SyncHttp::started(start, context))
        return;
    done(false);
}

void AccountTokenRefresher::State::answered(const StrokeUploadContext& context, const account::GoogleAccountData& old,
                                            const SyncReply& reply, const std::function<void(bool)>& done)
{
    if (!SyncHttp::answered(reply, context)) {
        done(false);
        return;
    }
    platform::trace("reissueAccessToken: status", *reply.status);
    if (*reply.status != 200) {
        // Only a refusal of the grant means the token is dead; a server that could not answer now
        // (5xx, throttling) may take it later.
        if (isRefusedGrant(*reply.status))
            context.report(SyncError::refreshTokenExpiredError);
        else
            context.report(SyncError::httpResponseError, *reply.status);
        done(false);
        return;
    }
    const auto access = account::decodeGoogleAccessData(std::string_view(reply.body.constData(), reply.body.size()));
    if (!access) {
        platform::trace("reissueAccessToken: the token reply does not decode");
        context.report(SyncError::decodingError);
        done(false);
        return;
    }
    // A sign-out or another sign-in while the refresh was under way keeps what it wrote.
    if (services.loginData.lastLoginAccount() != old.email) {
        platform::trace("reissueAccessToken: the account changed meanwhile; nothing is written");
        done(false);
        return;
    }
    // The service may have rotated the refresh token: a refresh whose entry is not kept is a failure
    // the user sees, or the next start would present a token the service no longer takes.
    const auto kept = [context, done](bool saved) {
        if (!saved) {
            platform::trace("reissueAccessToken: the credential store did not keep the new login entry");
            context.report(SyncError::googleLoginInfoNotFoundError);
        }
        done(saved);
    };
    if (!services.loginData.saveRefreshedEntry(refreshedEntry(old, *access), kept))
        kept(false);
}

void AccountTokenRefresher::cancel()
{
    state_->context.cancel();
    state_->context = state_->freshContext();
}

} // namespace quorvel::sync
