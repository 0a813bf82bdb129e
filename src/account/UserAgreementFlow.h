#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <functional>
#include <string_view>

class QNetworkAccessManager;

namespace quorvel::platform {
class ServiceConfiguration;
class UserDefaults;
}
namespace quorvel::shell {
class Alerts;
}

namespace quorvel::account {

struct CommonStorageReply;

// The agreement's three texts, in the order they are shown. Each raw value is the text key whose
// translation names the phase's text file.
enum class UserAgreementPhase { EULA, Terms, Privacy };

std::string_view rawValue(UserAgreementPhase phase);  // "UserAgreement_EULA_rtf", ...
// The phase's text in the interface language: ":/agreements/<translated name>.html".
QString agreementResourcePath(UserAgreementPhase phase);

// The terms of use, without the window: three agrees lead through the texts, the third asks the
// common storage service for the user's identifier; its answer is stored and the terms count as
// accepted. Disagree, a transport failure, or an answer that is not 2xx UTF-8 text end the program,
// with nothing stored. Main thread.
class UserAgreementFlow final : public QObject {
public:
    static constexpr std::chrono::milliseconds kRequestTimeout{std::chrono::seconds(60)};

    struct Services {
        QNetworkAccessManager& network;
        const platform::ServiceConfiguration& configuration;
        platform::UserDefaults& defaults;
        shell::Alerts& alerts;
        std::chrono::milliseconds timeout = kRequestTimeout;
    };
    struct Effects {
        std::function<void(UserAgreementPhase)> showPhase;
        // The answer is stored: the window closes and the terms gate runs again.
        std::function<void()> accepted;
        std::function<void()> quit;
    };

    UserAgreementFlow(Services services, Effects effects, QObject* parent = nullptr);

    // Shows the first text.
    void start();
    void agree();
    void disagree();

    UserAgreementPhase phase() const { return phase_; }
    // The third text was accepted: the request is under way.
    bool isUserAgreed() const { return isUserAgreed_; }

private:
    void requestUserId();
    void userIdReplied(const CommonStorageReply& reply);
    void failWithNetworkError();

    Services services_;
    Effects effects_;
    UserAgreementPhase phase_ = UserAgreementPhase::EULA;
    bool isUserAgreed_ = false;
    bool quitting_ = false;
};

} // namespace quorvel::account
