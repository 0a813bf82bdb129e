/*
 * Tests how GoogleLoginDataFunction keeps a login. The entry without its tokens, plus a Guest
 * entry, lives in the loginAccountsInfo dictionary of user defaults; the full entry with tokens
 * sits in the credential store under the same key; lastLoginAccount and lastLoginType record the
 * latest sign-in. Reading an account needs both halves and ignores lastLoginAccount. A locked
 * credential store makes the sign-in fail at once. A store that refuses later, when its answer
 * comes through the main queue, has the sign-in taken back, while refreshed tokens it refuses
 * still serve the current run.
 */
#include "account/GoogleLoginDataFunction.h"

#include "fakes/RefusingCredentialStore.h"
#include "platform/MainQueue.h"
#include "platform/UserDefaults.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/NamesAndKeys.h"

#include <gtest/gtest.h>

#include <vector>

using namespace quorvel;
using account::GoogleAccountData;
using account::GoogleLoginDataFunction;
using platform::TextDictionary;
using shell::TessamLoginType;

namespace {

// A keyring that refuses to open.
class LockedCredentialStore final : public shell::CredentialStore {
public:
    // unavailable() marks the store unusable from the start; load and persist do nothing, so no
    // answer ever arrives.
    LockedCredentialStore() { unavailable(); }
    void load(Loaded) override {}

protected:
    void persist(const shell::CredentialSet&, Kept) override {}
};

// Only the email can be chosen; the other nine fields are fixed, so entries built by separate
// calls compare equal.
GoogleAccountData storedEntry(std::string email = "lee@example.com")
{
    return {std::move(email), "acc", "ref", "Bearer", 3600, "j-1", "userdata.read", "v", "c", "m"};
}

class StoredLogin : public testing::Test {
protected:
    std::optional<TextDictionary> dictionary() const { return defaults_->storedDictionary("loginAccountsInfo"); }

    std::shared_ptr<platform::UserDefaults> defaults_ = std::make_shared<platform::InMemoryUserDefaults>();
    std::shared_ptr<shell::CredentialStore> credentials_ = shell::CredentialStore::makeInMemory();
    // Built from the same shared defaults and credentials that the tests inspect directly.
    GoogleLoginDataFunction login_{defaults_, credentials_};
};

} // namespace

TEST_F(StoredLogin, NothingOrOnlyTheGuestGivesNoEntry)
{
    EXPECT_FALSE(login_.getUserGoogleAccountData());
    login_.saveGuest();
    EXPECT_FALSE(login_.getUserGoogleAccountData());
    // saveGuest writes Guest both as the last account and as an entry in the dictionary.
    EXPECT_EQ(defaults_->stringForKey("lastLoginAccount"), "Guest");
    EXPECT_EQ(dictionary(), (TextDictionary{{"Guest", "Guest"}}));
    EXPECT_FALSE(login_.hasSignedInAccount());
}

TEST_F(StoredLogin, AGuestWhoSignsInKeepsBothEntriesAndTheTokensStayOutOfTheSettings)
{
    login_.saveGuest();
    ASSERT_TRUE(login_.saveSignIn(storedEntry(), TessamLoginType::Apple));

    EXPECT_EQ(login_.getUserGoogleAccountData(), storedEntry());
    EXPECT_EQ(defaults_->stringForKey("lastLoginAccount"), "lee@example.com");
    EXPECT_EQ(login_.lastLoginType(), TessamLoginType::Apple);
    EXPECT_TRUE(login_.hasSignedInAccount());
    const auto stored = dictionary();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->at("Guest"), "Guest");
    // The settings copy under GoogleLogin leaves the tokens out, while the credential store holds
    // the full JSON.
    EXPECT_EQ(stored->at("GoogleLogin"), storedEntry().toJSONStringWithoutTokens());
    EXPECT_EQ(credentials_->read("loginAccountsInfo"), storedEntry().toJSONString());
}

TEST_F(StoredLogin, TheReaderIgnoresLastLoginAccountButNeedsBothHalves)
{
    ASSERT_TRUE(login_.saveSignIn(storedEntry(), TessamLoginType::Google));
    // Pointing lastLoginAccount back at Guest does not hide the stored account.
    defaults_->set("lastLoginAccount", std::string("Guest"));
    EXPECT_EQ(login_.getUserGoogleAccountData(), storedEntry());

    // Without the credential half there is no account.
    credentials_->remove("loginAccountsInfo");
    EXPECT_FALSE(login_.getUserGoogleAccountData());
    credentials_->write("loginAccountsInfo", storedEntry().toJSONString());
    // The credential half alone is not enough when the dictionary has no GoogleLogin entry.
    defaults_->set("loginAccountsInfo", TextDictionary{{"Guest", "Guest"}});
    EXPECT_FALSE(login_.getUserGoogleAccountData());
    // Both halves present but neither a whole entry (only an email, and an empty object) still
    // gives nothing.
    credentials_->write("loginAccountsInfo", "{\"email\":\"lee@example.com\"}");
    defaults_->set("loginAccountsInfo", TextDictionary{{"GoogleLogin", "{}"}});
    EXPECT_FALSE(login_.getUserGoogleAccountData());
}

TEST_F(StoredLogin, ADamagedDictionaryIsReplacedByTheNewEntryAlone)
{
    // A value under the key that is not a dictionary is dropped rather than merged, so the result
    // holds GoogleLogin alone.
    defaults_->set("loginAccountsInfo", std::string("not a dictionary"));
    ASSERT_TRUE(login_.saveSignIn(storedEntry(), TessamLoginType::Google));
    const auto stored = dictionary();
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->size(), 1U);
    EXPECT_TRUE(stored->contains("GoogleLogin"));
}

TEST_F(StoredLogin, ARefreshRewritesTheEntryAndKeepsTheAccount)
{
    ASSERT_TRUE(login_.saveSignIn(storedEntry(), TessamLoginType::Google));
    GoogleAccountData refreshed = storedEntry();
    refreshed.accessToken = "acc2";
    // saveRefreshedEntry replaces the stored entry but leaves lastLoginAccount as it was.
    ASSERT_TRUE(login_.saveRefreshedEntry(refreshed));
    EXPECT_EQ(login_.getUserGoogleAccountData(), refreshed);
    EXPECT_EQ(defaults_->stringForKey("lastLoginAccount"), "lee@example.com");
}

TEST_F(StoredLogin, SignOutForgetsEveryPart)
{
    login_.saveGuest();
    ASSERT_TRUE(login_.saveSignIn(storedEntry(), TessamLoginType::Apple));
    login_.removeLogin();
    // removeLogin clears all three settings keys and the credential, so lastLoginType then reads
    // as empty.
    EXPECT_EQ(defaults_->value("lastLoginAccount"), platform::Value{});
    EXPECT_EQ(defaults_->value("loginAccountsInfo"), platform::Value{});
    EXPECT_EQ(defaults_->value("lastLoginType"), platform::Value{});
    EXPECT_FALSE(credentials_->read("loginAccountsInfo"));
    EXPECT_FALSE(login_.lastLoginType());
}

TEST(StoredLoginLocked, ALockedCredentialStoreRefusesTheSignInAndNothingIsWritten)
{
    auto defaults = std::make_shared<platform::InMemoryUserDefaults>();
    GoogleLoginDataFunction login(defaults, std::make_shared<LockedCredentialStore>());
    // With the store locked, saveSignIn returns false at once and writes neither settings key.
    EXPECT_FALSE(login.saveSignIn(storedEntry(), TessamLoginType::Google));
    EXPECT_EQ(defaults->value("loginAccountsInfo"), platform::Value{});
    EXPECT_EQ(defaults->value("lastLoginAccount"), platform::Value{});
}

TEST(StoredLoginRefused, ASignInTheKeyringDoesNotKeepIsTakenBackAndARefreshSaysSo)
{
    // ManualMainQueue holds callbacks until pump, so the test can look at the state before and
    // after the keyring answers.
    platform::ManualMainQueue mainQueue;
    auto defaults = std::make_shared<platform::InMemoryUserDefaults>();
    auto credentials = std::make_shared<fakes::RefusingCredentialStore>();
    GoogleLoginDataFunction login(defaults, credentials);
    login.saveGuest();

    std::vector<bool> answers;
    ASSERT_TRUE(login.saveSignIn(storedEntry(), TessamLoginType::Apple, [&](bool saved) { answers.push_back(saved); }));
    EXPECT_EQ(login.getUserGoogleAccountData(), storedEntry());  // until the keyring answers
    // The pump delivers the refusal: the callback gets false and the sign-in is undone, back to
    // the Guest state saved before it.
    mainQueue.pump();
    EXPECT_EQ(answers, std::vector<bool>{false});
    EXPECT_FALSE(login.getUserGoogleAccountData());
    EXPECT_EQ(defaults->stringForKey("lastLoginAccount"), "Guest");
    // Only the Guest entry is left, and lastLoginType is cleared.
    EXPECT_EQ(defaults->storedDictionary("loginAccountsInfo"), (TextDictionary{{"Guest", "Guest"}}));
    EXPECT_EQ(defaults->value("lastLoginType"), platform::Value{});
    EXPECT_FALSE(credentials->read("loginAccountsInfo"));

    // A refresh whose new tokens are not kept: they serve this run, and the caller hears of it.
    ASSERT_TRUE(login.saveRefreshedEntry(storedEntry(), [&](bool saved) { answers.push_back(saved); }));
    mainQueue.pump();
    EXPECT_EQ(answers, (std::vector<bool>{false, false}));
    // Though the store refused to keep it, reads still return the refreshed entry in this run.
    EXPECT_EQ(credentials->read("loginAccountsInfo"), storedEntry().toJSONString());
}
