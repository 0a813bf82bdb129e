/*
 * A three-step state machine over the agreement texts. start resets to EULA, each agree moves one
 * phase on through showPhase, and agree on Privacy marks the user agreed and asks the service for
 * an identifier. The reply either stores the identifier and calls accepted, or shows a network
 * alert on a later turn and quits. quitting_ makes any later agree and any late reply do nothing.
 */
#include "account/UserAgreementFlow.h"

#include "account/CommonStorageRequest.h"
#include "platform/MainQueue.h"
#include "platform/ServiceConfiguration.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/window/Alerts.h"
#include "shell/Localization.h"
#include "shell/NamesAndKeys.h"

#include <QPointer>

namespace quorvel::account {

std::string_view rawValue(UserAgreementPhase phase)
{
    switch (phase) {
    case UserAgreementPhase::EULA: return "UserAgreement_EULA_rtf";
    case UserAgreementPhase::Terms: return "UserAgreement_Terms_rtf";
    case UserAgreementPhase::Privacy: return "UserAgreement_Privacy_rtf";
    }
    // Reached only for a value outside the three enumerators, which gets an empty key.
    return {};
}

QString agreementResourcePath(UserAgreementPhase phase)
{
    // For EULA, the translation of "UserAgreement_EULA_rtf" fills %1, giving
    // ":/agreements/<translation>.html".
    return QStringLiteral(":/agreements/%1.html").arg(shell::localized(rawValue(phase)));
}

UserAgreementFlow::UserAgreementFlow(Services services, Effects effects, QObject* parent)
    : QObject(parent), services_(std::move(services)), effects_(std::move(effects))
{
}

void UserAgreementFlow::start()
{
    isUserAgreed_ = false;
    phase_ = UserAgreementPhase::EULA;
    if (effects_.showPhase)
        effects_.showPhase(phase_);
}

void UserAgreementFlow::agree()
{
    // Without this guard, a second agree while the identifier is being requested would send
    // another request.
    if (isUserAgreed_ || quitting_) {
        platform::trace("UserAgreementFlow: already agreed; waiting for the answer");
        return;
    }
    switch (phase_) {
    case UserAgreementPhase::EULA:
    case UserAgreementPhase::Terms:
        phase_ = phase_ == UserAgreementPhase::EULA ? UserAgreementPhase::Terms : UserAgreementPhase::Privacy;
        if (effects_.showPhase)
            effects_.showPhase(phase_);
        return;
    case UserAgreementPhase::Privacy:
        isUserAgreed_ = true;
        requestUserId();
        return;
    }
}

void UserAgreementFlow::disagree()
{
    platform::trace("UserAgreementFlow: the terms were refused; the program ends");
    quitting_ = true;
    if (effects_.quit)
        effects_.quit();
}

void UserAgreementFlow::requestUserId()
{
    // The request carries one extra header, cmd: userid, and its reply comes back through
    // userIdReplied.
    getFromCommonStorage(services_.network, services_.configuration, services_.configuration.requestUserId(),
                         {{"cmd", "userid"}}, services_.timeout, this,
                         [this](const CommonStorageReply& reply) { userIdReplied(reply); });
}

void UserAgreementFlow::userIdReplied(const CommonStorageReply& reply)
{
    // After disagree or a failure, a reply that arrives late stores nothing.
    if (quitting_)
        return;
    // Only a whole 2xx answer in UTF-8 is the service's identifier: anything else would be stored
    // as the user's and never asked for again.
    if (!reply.answered || *reply.status < 200 || *reply.status > 299 || !isUtf8Text(reply.body)) {
        platform::trace("UserAgreementFlow: no identifier from the terms service, status", reply.status.value_or(0));
        failWithNetworkError();
        return;
    }
    platform::UserDefaults& defaults = services_.defaults;
    defaults.set(shell::defaultsKey::userIdFromAgreementServer, reply.body.toStdString());
    defaults.set(shell::defaultsKey::isUserAgreedTermsOfUse, true);
    // The identifier is written before the agreed flag, and both are persisted before accepted
    // runs.
    defaults.synchronize();
    if (effects_.accepted)
        effects_.accepted();
}

void UserAgreementFlow::failWithNetworkError()
{
    quitting_ = true;
    // The alert is modal: it runs on a turn of its own, then the program ends.
    platform::postToMain([alive = QPointer<UserAgreementFlow>(this), &alerts = services_.alerts] {
        alerts.showAlert(shell::localized("Dialog_NetworkError"));
        if (alive && alive->effects_.quit)
            alive->effects_.quit();
    });
}

} // namespace quorvel::account
