#pragma once

#include "account/GoogleLoginDataFunction.h"
#include "account/LoginRecords.h"
#include "platform/Clock.h"
#include "shell/window/ApplicationPorts.h"
#include "shell/ServiceConstants.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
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

enum class LoginErrorKind { statusCode, requestFailed, decodingFailed };

// The browser sign-in. A Google or Apple button opens the service's social-login page with a fresh
// random state (and a PKCE challenge where the configuration says the service takes one); the code
// that comes back through the URL scheme counts only while that sign-in waits for it, for ten minutes
// and once, with the host "login" and the same state. The code is exchanged for tokens, the profile
// is read, the login entry is stored and the main view shown. Main thread.
class ZorLoginManager final : public QObject, public shell::LoginManager {
public:
    static constexpr std::chrono::minutes kSignInLifetime{10};
    static constexpr std::chrono::milliseconds kRequestTimeout{std::chrono::seconds(60)};

    struct Services {
        QNetworkAccessManager& network;
        const platform::ServiceConfiguration& configuration;
        GoogleLoginDataFunction loginData;
        const platform::Clock& clock;
        shell::Alerts& alerts;
        // Opens the social-login page in the default browser; `noBrowser` runs, maybe later, when none
        // could open it.
        std::function<void(const QUrl&, std::function<void()> noBrowser)> openLoginPage;
        // Swap the window's content (LoginRouting.h in the program).
        std::function<void()> showMainView;
        std::function<void()> showLoginView;
        std::chrono::milliseconds timeout = kRequestTimeout;
    };

    explicit ZorLoginManager(Services services, QObject* parent = nullptr);
    ~ZorLoginManager() override;

    // The Google or Apple button. Where no browser opens the page, the sign-in is dropped and
    // `noBrowser` runs instead: the caller offers the sign-in inside the window.
    void startBrowserSignIn(shell::TessamLoginType type, std::function<void()> noBrowser = {});
    // The sign-in inside the window stored its login entry: the main view, as after the browser's.
    void completeWebSignIn();
    // The guest button: "Guest" is stored and the main view shown.
    void enterAsGuest();
    // A code from the URL scheme, with the link's state and host. Returns at once; the result arrives
    // as the main view or an alert.
    void getAuthorizeToken(const std::string& code, const std::string& state, const std::string& host) override;
    // Sign-out: idle again, and an exchange still under way comes to nothing.
    void clearSignIn();

    // The window's content, on the main queue's next turn.
    void showMainSplitViewController() override;
    void showLoginViewController() override;

    std::optional<shell::TessamLoginType> requestLoginType() const { return requestLoginType_; }
    const std::string& loginClientID() const { return loginClientID_; }
    bool hasRequestInFlight() const { return !inFlight_.isNull(); }

private:
    struct PendingCode {
        std::string state;
        std::optional<std::string> codeVerifier;
        platform::Timestamp startedAt;
    };

    QUrl socialLoginPage(const std::string& state, const std::optional<std::string>& codeChallenge) const;
    bool acceptsCode(const std::string& state, const std::string& host);
    void requestToken(const std::string& code, const std::optional<std::string>& codeVerifier);
    void tokenReplied(QNetworkReply& reply);
    void requestUserProfile(const GoogleAccessData& accessData);
    void profileReplied(QNetworkReply& reply, const GoogleAccessData& accessData);
    void saveLoginAccount(const GoogleLoginUserProfileData& profile, const GoogleAccessData& accessData);
    void loginEntryKept(bool saved);
    void showLoginErrorAlert(LoginErrorKind kind, int statusCode = 0);
    // Sends through the shared access manager; `done` runs once, unless a sign-out came first.
    void send(QNetworkReply* reply, std::function<void(QNetworkReply&)> done);

    Services services_;
    std::optional<shell::TessamLoginType> requestLoginType_;
    std::string loginClientID_;
    std::string loginClientSecret_;
    const std::string scope_;
    const std::string grantType_;
    std::optional<PendingCode> pending_;
    // Bumped by every new sign-in and by sign-out: replies of an older one are dropped.
    std::uint64_t generation_ = 0;
    QPointer<QNetworkReply> inFlight_;
};

} // namespace quorvel::account
