#pragma once

#include "account/LoginRecords.h"
#include "platform/Value.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/ServiceConstants.h"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

namespace quorvel::platform {
class UserDefaults;
}

namespace quorvel::account {

// The one reader and writer of the stored login. The settings' "loginAccountsInfo" holds "Guest" and,
// under "GoogleLogin", the entry without its tokens; the whole entry lives in the credential store
// under the same key, so the tokens never reach the settings file. The reader needs both, and gives the
// entry whatever "lastLoginAccount" says. Reads and writes are safe from any thread: both stores answer
// from memory.
class GoogleLoginDataFunction {
public:
    static constexpr std::string_view GoogleLogin = "GoogleLogin";

    GoogleLoginDataFunction(std::shared_ptr<platform::UserDefaults> defaults,
                            std::shared_ptr<shell::CredentialStore> credentials);

    std::optional<GoogleAccountData> getUserGoogleAccountData() const;
    // The dictionary of texts under "loginAccountsInfo"; none when absent or of another kind.
    std::optional<platform::TextDictionary> storedLoginEntries() const;
    std::optional<shell::TessamLoginType> lastLoginType() const;
    // "lastLoginAccount" names an account: neither absent, empty nor "Guest".
    bool hasSignedInAccount() const;
    // "lastLoginAccount" as stored; none when absent.
    std::optional<std::string> lastLoginAccount() const;

    // Whether the credential store's backend kept the entry; on the main thread.
    using Saved = std::function<void(bool saved)>;

    // A completed sign-in: the entry, "lastLoginAccount" (its email) and "lastLoginType". False, with
    // nothing written, when the credential store refuses the entry at once. `saved` learns whether
    // the backend kept it; when not, the sign-in is taken back and the settings and the entry are as
    // they were before (unless something wrote the entry since).
    bool saveSignIn(const GoogleAccountData& entry, shell::TessamLoginType type, Saved saved = {});
    // A token refresh: the entry alone. A backend that refuses it leaves the new tokens for this run
    // only, and `saved` says so.
    bool saveRefreshedEntry(const GoogleAccountData& entry, Saved saved = {});
    // The guest entry: "Guest" in both user defaults.
    void saveGuest();
    // Sign-out: "lastLoginAccount", "loginAccountsInfo", "lastLoginType" and the stored entry go.
    void removeLogin();

private:
    bool writeEntry(const GoogleAccountData& entry, shell::CredentialStore::Kept kept);
    void setDictionaryEntry(std::string_view key, const std::string& value);

    std::shared_ptr<platform::UserDefaults> defaults_;
    std::shared_ptr<shell::CredentialStore> credentials_;
};

} // namespace quorvel::account
