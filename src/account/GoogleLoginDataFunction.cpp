/*
 * Keeps the signed-in account across runs. The user defaults hold the last account, its login type
 * and a dictionary of token-free entries. The credential store holds the full entry with tokens
 * under the same loginAccountsInfo key. Reads check the defaults' dictionary before the credential
 * store. Writes go to the credential store first, then to the dictionary, then to the last account
 * and type. saveSignIn puts the settings back if the store later reports that it did not keep the
 * entry, and removeLogin clears both stores.
 */
#include "account/GoogleLoginDataFunction.h"

#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/NamesAndKeys.h"

namespace quorvel::account {

namespace keys = shell::defaultsKey;

GoogleLoginDataFunction::GoogleLoginDataFunction(std::shared_ptr<platform::UserDefaults> defaults,
                                                 std::shared_ptr<shell::CredentialStore> credentials)
    : defaults_(std::move(defaults)), credentials_(std::move(credentials))
{
}

std::optional<platform::TextDictionary> GoogleLoginDataFunction::storedLoginEntries() const
{
    return defaults_->storedDictionary(keys::loginAccountsInfo);
}

std::optional<GoogleAccountData> GoogleLoginDataFunction::getUserGoogleAccountData() const
{
    const auto entries = storedLoginEntries();
    // The dictionary only records that a Google entry exists; the tokens come from the credential
    // store, so an entry named in the settings but missing from the store gives none.
    if (!entries || !entries->contains(GoogleLogin))
        return std::nullopt;
    const auto entry = credentials_->read(keys::loginAccountsInfo);
    if (!entry)
        return std::nullopt;
    return decodeGoogleAccountData(*entry);
}

std::optional<shell::TessamLoginType> GoogleLoginDataFunction::lastLoginType() const
{
    // A missing or non-integer value becomes -1 and so gives no type; only 0 and 1 map, the same
    // values saveSignIn writes.
    switch (platform::valueAs<std::int64_t>(defaults_->value(keys::lastLoginType)).value_or(-1)) {
    case 0: return shell::TessamLoginType::Google;
    case 1: return shell::TessamLoginType::Apple;
    default: return std::nullopt;
    }
}

std::optional<std::string> GoogleLoginDataFunction::lastLoginAccount() const
{
    return defaults_->stringForKey(keys::lastLoginAccount);
}

bool GoogleLoginDataFunction::hasSignedInAccount() const
{
    const std::optional<std::string> account = lastLoginAccount();
    // An empty account and the Guest account both count as not signed in.
    return account && !account->empty() && *account != shell::Guest;
}

bool GoogleLoginDataFunction::writeEntry(const GoogleAccountData& entry, shell::CredentialStore::Kept kept)
{
    // The credential store first: the settings never name an entry whose tokens are not kept.
    if (!credentials_->write(keys::loginAccountsInfo, entry.toJSONString(), std::move(kept))) {
        platform::trace("GoogleLoginDataFunction: the credential store refused the login entry");
        return false;
    }
    // The dictionary receives the token-free JSON, so the tokens live only in the credential
    // store.
    setDictionaryEntry(GoogleLogin, entry.toJSONStringWithoutTokens());
    return true;
}

void GoogleLoginDataFunction::setDictionaryEntry(std::string_view key, const std::string& value)
{
    // A damaged value is replaced by a dictionary holding the new entry alone.
    platform::TextDictionary entries = storedLoginEntries().value_or(platform::TextDictionary{});
    // insert_or_assign replaces any earlier value under the same key and keeps the other entries.
    entries.insert_or_assign(std::string(key), value);
    defaults_->set(keys::loginAccountsInfo, std::move(entries));
}

bool GoogleLoginDataFunction::saveSignIn(const GoogleAccountData& entry, shell::TessamLoginType type, Saved saved)
{
    // What a refused entry takes back.
    struct Before {
        std::optional<std::string> entry;
        platform::Value entries, account, type;
    };
    // The prior state is captured before anything is written, because the kept callback may run
    // later, after these values have been replaced. A Value holding monostate stands for a key
    // that was absent.
    Before before{credentials_->read(keys::loginAccountsInfo), defaults_->value(keys::loginAccountsInfo),
                  defaults_->value(keys::lastLoginAccount), defaults_->value(keys::lastLoginType)};
    // The callback holds shared pointers to both stores, so they stay alive for it even if this
    // object is gone when the store answers.
    auto kept = [defaults = defaults_, credentials = credentials_, before = std::move(before),
                 written = entry.toJSONString(), saved = std::move(saved)](bool stored) {
        // The rollback runs only while the store still holds exactly what this call wrote. If a
        // later save has already replaced the entry, its state is left alone and only `saved`
        // hears of the failure.
        if (!stored && credentials->read(keys::loginAccountsInfo) == written) {
            platform::trace("GoogleLoginDataFunction: the credential store did not keep the login entry");
            const auto restore = [&](std::string_view key, const platform::Value& value) {
                if (std::holds_alternative<std::monostate>(value))
                    defaults->remove(key);
                else
                    defaults->set(key, value);
            };
            restore(keys::loginAccountsInfo, before.entries);
            restore(keys::lastLoginAccount, before.account);
            restore(keys::lastLoginType, before.type);
            defaults->synchronize();
            // The earlier credential entry is written back if there was one; otherwise the key is
            // removed, so the store matches the restored settings.
            if (before.entry)
                credentials->write(keys::loginAccountsInfo, *before.entry);
            else
                credentials->remove(keys::loginAccountsInfo);
        }
        // `saved` runs for both outcomes, after any rollback.
        if (saved)
            saved(stored);
    };
    if (!writeEntry(entry, std::move(kept)))
        return false;
    // These are written only after writeEntry succeeded, so a refused write leaves the last
    // account and type unchanged.
    defaults_->set(keys::lastLoginAccount, entry.email);
    defaults_->set(keys::lastLoginType, std::int64_t{type == shell::TessamLoginType::Apple ? 1 : 0});
    defaults_->synchronize();
    return true;
}

bool GoogleLoginDataFunction::saveRefreshedEntry(const GoogleAccountData& entry, Saved saved)
{
    // Nothing is rolled back here, because the last account and type are untouched; `saved` alone
    // reports the outcome.
    if (!writeEntry(entry, std::move(saved)))
        return false;
    defaults_->synchronize();
    return true;
}

void GoogleLoginDataFunction::saveGuest()
{
    const std::string guest(shell::Guest);
    // The guest is recorded under its own name with itself as the value, and no credential entry
    // is written.
    setDictionaryEntry(guest, guest);
    defaults_->set(keys::lastLoginAccount, guest);
    defaults_->synchronize();
}

void GoogleLoginDataFunction::removeLogin()
{
    defaults_->remove(keys::lastLoginAccount);
    defaults_->remove(keys::loginAccountsInfo);
    defaults_->remove(keys::lastLoginType);
    defaults_->synchronize();
    // The credential entry is removed last, after the settings have been synchronized.
    credentials_->remove(keys::loginAccountsInfo);
}

} // namespace quorvel::account
