/*
 * Runs the password sheet's steps as a small state machine. open picks the first phase from
 * whether a password is stored. confirm moves from the current password to the new one and then to
 * its confirmation. setPassword and stopUsingAnswered build the request to send and record what is
 * pending, and penAnswered or timedOut settle it. Every call returns PasswordSettingEffects for
 * the sheet to apply. While a request is pending, confirm and stopUsingAnswered return empty
 * effects.
 */
#include "views/password/PasswordSettingFlow.h"

#include "pen/parser/PenCommParser.h"
#include "platform/Trace.h"
#include "views/password/PasswordInput.h"

namespace quorvel::views {
namespace {

constexpr std::string_view kCurrentPasswordTitle = "PenRegister_currentPassword";
constexpr std::string_view kNewPasswordTitle = "PenRegister_newPassword";
constexpr std::string_view kConfirmNewPasswordTitle = "PenRegister_confirmNewPassword";

// A refusal: the message to show, with the entry field cleared.
PasswordSettingEffects message(std::string_view key)
{
    PasswordSettingEffects effects;
    effects.messageKey = key;
    effects.emptyEntry = true;
    return effects;
}

} // namespace

PasswordSettingEffects PasswordSettingFlow::open(std::string_view mac, const std::optional<std::string>& stored)
{
    if (mac.empty()) {
        platform::trace("passwordSettingRequestMac is empty... return");
        // An empty MAC address opens nothing: the effects are empty and no state changes.
        return {};
    }
    previousPassword_ = stored.value_or(std::string());
    // Any stored value counts as a password in use, even an empty string.
    isUsingPassword_ = stored.has_value();
    return firstPhase();
}

PasswordSettingEffects PasswordSettingFlow::firstPhase()
{
    // Clearing the new password matters when a failure restarts the steps, so an earlier entry
    // cannot pass as the confirmation.
    newPassword_.clear();
    phase_ = isUsingPassword_ ? PasswordSettingPhase::ConfirmPreviousPassword : PasswordSettingPhase::SettingNewPassword;
    PasswordSettingEffects effects;
    effects.titleKey = isUsingPassword_ ? kCurrentPasswordTitle : kNewPasswordTitle;
    return effects;
}

PasswordSettingEffects PasswordSettingFlow::confirm(std::string_view entry, bool penAuthorized)
{
    // The entry and the buttons are off while the pen is asked.
    if (pending_)
        return {};
    const bool settingNew = phase_ == PasswordSettingPhase::SettingNewPassword;
    // In the new-password phase an empty entry means "stop using a password", and a short entry is
    // checked later, after that case.
    if (entry.empty() && !settingNew)
        return message("Dialog_passwordEmpty");
    if (entry.size() < passwordLimitCount && !settingNew)
        return message("Dialog_passwordCountLimit");
    // The pens' factory password is never accepted here.
    if (entry == pen::PenCommParser::kFactoryPassword)
        return message("Dialog_passwordNotAllow");

    PasswordSettingEffects effects;
    effects.emptyEntry = true;
    switch (phase_) {
    // In the locked phase only the cleared entry comes back; the phase does not change.
    case PasswordSettingPhase::Locked:
        break;
    case PasswordSettingPhase::ConfirmPreviousPassword:
        // The stored copy decides; the pen is not asked.
        if (entry != previousPassword_)
            return message("Dialog_passwordIncorrect");
        phase_ = PasswordSettingPhase::SettingNewPassword;
        effects.titleKey = kNewPasswordTitle;
        break;
    case PasswordSettingPhase::SettingNewPassword:
        if (entry.empty()) {
            effects = message("Dialog_passwordNotUse");
            effects.emptyEntry = false;
            effects.askStopUsing = true;
            break;
        }
        if (entry.size() < passwordLimitCount)
            return message("Dialog_passwordCountLimit");
        // The entry is kept to compare against the confirmation in the next phase.
        newPassword_ = std::string(entry);
        phase_ = PasswordSettingPhase::ConfirmNewPassword;
        effects.titleKey = kConfirmNewPasswordTitle;
        break;
    case PasswordSettingPhase::ConfirmNewPassword:
        if (entry != newPassword_)
            return message("Dialog_passwordConfirmError");
        return setPassword(newPassword_, penAuthorized);
    }
    return effects;
}

PasswordSettingEffects PasswordSettingFlow::setPassword(const std::string& password, bool penAuthorized)
{
    // Without an authorized pen nothing becomes pending, and the phase stays at the confirmation.
    if (!penAuthorized)
        return message("Dialog_disconnected");
    PasswordSettingEffects effects;
    effects.emptyEntry = true;
    // With a password in use, the request is a change that carries the old password and the new
    // one; otherwise it is a set that carries only the new one.
    effects.send = isUsingPassword_ ? PasswordChangeRequest{PasswordChangeRequest::Kind::change, 1, previousPassword_, password}
                                    : PasswordChangeRequest{PasswordChangeRequest::Kind::set, 1, {}, password};
    // The pending entry holds the password to store and the OK response that ends the sheet once
    // the pen agrees.
    pending_ = Pending{password, shell::SheetResponse::OK};
    return effects;
}

PasswordSettingEffects PasswordSettingFlow::stopUsingAnswered(bool firstButton, bool penAuthorized)
{
    // This acts only on the first button, with nothing pending, and only in the new-password phase
    // that offered the question.
    if (!firstButton || pending_ || phase_ != PasswordSettingPhase::SettingNewPassword)
        return {};
    PasswordSettingEffects effects;
    // Nothing stored, nothing to stop.
    if (!isUsingPassword_) {
        effects.end = shell::SheetResponse::Abort;
        return effects;
    }
    if (!penAuthorized)
        return message("Dialog_disconnected");
    // The change request carries no new password, and the pending entry stores nothing, so the
    // pen's acceptance removes the stored password.
    effects.send = PasswordChangeRequest{PasswordChangeRequest::Kind::change, 0, previousPassword_, {}};
    pending_ = Pending{std::nullopt, shell::SheetResponse::Abort};
    return effects;
}

PasswordSettingEffects PasswordSettingFlow::penAnswered(bool accepted)
{
    if (!pending_) {
        platform::trace("password change answer without a request... return");
        return {};
    }
    if (!accepted)
        return failed();
    // std::exchange both reads and clears the pending entry, so a second answer is traced and
    // ignored.
    const Pending done = *std::exchange(pending_, std::nullopt);
    PasswordSettingEffects effects;
    effects.waitEnded = true;
    effects.storePassword = done.store;
    // Exactly one of storing or removing is asked: removing when the pending entry came from
    // stopping use.
    effects.removePassword = !done.store;
    effects.end = done.end;
    return effects;
}

PasswordSettingEffects PasswordSettingFlow::timedOut()
{
    // A timeout with nothing pending changes nothing.
    return pending_ ? failed() : PasswordSettingEffects{};
}

PasswordSettingEffects PasswordSettingFlow::failed()
{
    pending_.reset();
    // After a failure the steps start again from the first phase: the current-password phase when
    // a password is in use.
    PasswordSettingEffects effects = firstPhase();
    effects.messageKey = "Dialog_passwordChangeFail";
    effects.emptyEntry = true;
    effects.waitEnded = true;
    return effects;
}

} // namespace quorvel::views
