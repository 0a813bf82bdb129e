#pragma once

#include "account/GoogleLoginDataFunction.h"
#include "account/LoginRecords.h"
#include "shell/ServiceConstants.h"

#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvel::platform {
class ServiceConfiguration;
}
namespace quorvel::shell {
class Alerts;
}

namespace quorvel::account {

// The login of the web-view sheet, without the view. The sheet loads loginURL(); the service answers
// the sign-in with a redirect to http://127.0.0.1 carrying the code and this flow's state. The flow
// takes the first such answer, exchanges the code for tokens with the Google client pair, reads the
// profile and stores the login entry; then the sheet ends with OK. A failure ends it with Cancel,
// after its alert where it has one. Nothing else changes: the main window stays as it is.
//
// Replies hold the flow: a sheet that was closed meanwhile still gets its login stored. Main thread.
class WebLoginFlow final : public std::enable_shared_from_this<WebLoginFlow> {
public:
    static constexpr std::chrono::milliseconds kRequestTimeout{std::chrono::seconds(60)};

    struct Services {
        QNetworkAccessManager& network;
        const platform::ServiceConfiguration& configuration;
        GoogleLoginDataFunction loginData;
        shell::Alerts& alerts;
        std::chrono::milliseconds timeout = kRequestTimeout;
    };
    // Ends the sheet; runs at most once.
    using Ending = std::function<void(shell::SheetResponse)>;

    static std::shared_ptr<WebLoginFlow> make(Services services);

    void setEnding(Ending ending) { ending_ = std::move(ending); }

    // The social-login page with this flow's random state.
    QUrl loginURL() const;
    const std::string& state() const { return state_; }

    // A redirect of the page. Answers whether the view may follow it: never to the loopback address,
    // whose answer is this flow's to take. The first loopback answer over http, to exactly 127.0.0.1,
    // with this flow's state and a code sends the token request.
    bool handleLoginRedirect(const QUrl& url);

    // A page that did not load, by the engine's network error code; `showsURL` tells whether the view
    // still shows an address.
    void loadFailed(int errorCode, bool showsURL);

    // The close button: ends with Cancel. Requests already sent go on.
    void closeLoginSheet();

    bool hasSentCode() const { return codeSent_; }

    // The engine's network error codes the flow answers.
    static constexpr int kErrorAborted = -3;
    static constexpr int kErrorInternetDisconnected = -106;
    static constexpr int kErrorInvalidURL = -300;
    static constexpr int kErrorDisallowedURLScheme = -301;
    static constexpr int kErrorUnknownURLScheme = -302;

private:
    explicit WebLoginFlow(Services services);

    void getAuthorizedToken(const std::string& code);
    void tokenReplied(QNetworkReply& reply);
    void requestUserProfile(const GoogleAccessData& accessData);
    void profileReplied(QNetworkReply& reply, const GoogleAccessData& accessData);
    void saveLoginAccount(const GoogleLoginUserProfileData& profile, const GoogleAccessData& accessData);
    void loginEntryKept(bool saved);
    void endSheetWithAlert(const QString& message);
    void endSheet(shell::SheetResponse response);
    // `done` runs once the reply finished; the reply's connection holds this flow until then.
    void whenFinished(QNetworkReply* reply, std::function<void(WebLoginFlow&, QNetworkReply&)> done);

    Services services_;
    const std::string state_;
    Ending ending_;
    bool codeSent_ = false;
    bool ended_ = false;
};

} // namespace quorvel::account
