#pragma once

#include "shell/ServiceConstants.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::views {

enum class PasswordSettingPhase { Locked, ConfirmPreviousPassword, SettingNewPassword, ConfirmNewPassword };

// What the sheet asks of the pen.
struct PasswordChangeRequest {
    enum class Kind { set, change };
    Kind kind = Kind::change;
    std::uint8_t usePassword = 1;  // change only: 0 stops the password
    std::string currentPassword;   // change only
    std::string newPassword;
    bool operator==(const PasswordChangeRequest&) const = default;
};

// What one step of the sheet does, in this order: the texts, the alert, the request, the storage,
// the ending.
struct PasswordSettingEffects {
    std::optional<std::string_view> titleKey;
    std::optional<std::string_view> messageKey;
    bool emptyEntry = false;
    // Ask "Dialog_passwordNotUse" with OK and Cancel; the answer goes to stopUsingAnswered().
    bool askStopUsing = false;
    // Send, then wait for the pen's answer with the entry and the buttons disabled.
    std::optional<PasswordChangeRequest> send;
    // The wait is over: the entry and the buttons work again.
    bool waitEnded = false;
    std::optional<std::string> storePassword;
    bool removePassword = false;
    std::optional<shell::SheetResponse> end;
};

// The password change sheet's decisions. The entry means the current password, a new one or its
// repetition, by phase. A new password or the end of the password is sent only to an authorised pen
// and kept (or removed) only once the pen has accepted it; a refusal, no answer in time or a lost
// pen leave the stored password as it was and start again from the first phase.
class PasswordSettingFlow {
public:
    // `stored`: the password kept for the pen, none when none is (an empty one is one).
    PasswordSettingEffects open(std::string_view mac, const std::optional<std::string>& stored);
    // The confirm button or Return, with the entry's text and whether the pen may be asked now.
    PasswordSettingEffects confirm(std::string_view entry, bool penAuthorized);
    PasswordSettingEffects stopUsingAnswered(bool firstButton, bool penAuthorized);
    // The pen's answer to the request sent, and the end of the time it is waited for.
    PasswordSettingEffects penAnswered(bool accepted);
    PasswordSettingEffects timedOut();

    PasswordSettingPhase phase() const { return phase_; }
    bool isUsingPassword() const { return isUsingPassword_; }
    bool isWaiting() const { return pending_.has_value(); }

private:
    struct Pending {
        std::optional<std::string> store;  // none: the password is removed
        shell::SheetResponse end;
    };

    PasswordSettingEffects setPassword(const std::string& password, bool penAuthorized);
    PasswordSettingEffects failed();
    PasswordSettingEffects firstPhase();

    PasswordSettingPhase phase_ = PasswordSettingPhase::Locked;
    bool isUsingPassword_ = true;
    std::string previousPassword_;
    std::string newPassword_;
    std::optional<Pending> pending_;
};

} // namespace quorvel::views
