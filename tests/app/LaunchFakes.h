/*
 * Fakes for the launch services that each write what they do as a short string into one shared
 * EffectLog, so a test can check both which effects a launch had and in what order. FakeLaunch
 * owns the log and the fakes, and services() builds a LaunchServices whose callbacks log their own
 * names. The defaults, login manager, status item, version check and credential store all log
 * through a reference to that same log. Credential loading and the version check don't finish by
 * themselves: each keeps its callback in pending until the test calls it, or, for credentials,
 * until refreshNoteDataDaily runs while credentialsAnswerAtOnce is set.
 */
#pragma once

#include "account/LoginRecords.h"
#include "app/LaunchServices.h"
#include "fakes/RecordingOpener.h"
#include "fakes/ScriptedAlerts.h"
#include "gallery/LanguageScope.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "shell/window/Alerts.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/Localization.h"
#include "shell/window/StoryboardFactory.h"


#include <map>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::app::test {

// Every effect of the launch, in the order it happened.
struct EffectLog {
    // Strings such as "set lastLoginAccount" or "show main", appended in call order; repeats are
    // kept, so a test can count how often an effect happened.
    std::vector<std::string> effects;
    void add(std::string effect) { effects.push_back(std::move(effect)); }
    // A linear search for an exact match: true if the effect happened at least once, wherever it
    // falls in the order.
    bool contains(const std::string& effect) const
    {
        return std::find(effects.begin(), effects.end(), effect) != effects.end();
    }
};

// User defaults that log each write.
class RecordingDefaults final : public platform::UserDefaults {
public:
    explicit RecordingDefaults(EffectLog& log) : log_(log) {}

protected:
    std::optional<platform::Value> stored(std::string_view key) const override
    {
        const auto found = values_.find(key);
        return found == values_.end() ? std::nullopt : std::optional(found->second);
    }
    // Only the key is logged, not the value, and every write logs, so writing the same key twice
    // adds two entries while the second value replaces the first.
    void store(std::string_view key, platform::Value value) override
    {
        log_.add("set " + std::string(key));
        values_.insert_or_assign(std::string(key), std::move(value));
    }
    // Removing a key is not logged, so clearing a setting leaves no trace in the log.
    void erase(std::string_view key) override { values_.erase(std::string(key)); }

private:
    EffectLog& log_;
    platform::ValueMap values_;
};

class FakeStatusItem final : public shell::StatusItem {
public:
    // available decides what isAvailable reports, so a launch can be run as if there were no tray.
    FakeStatusItem(EffectLog& log, bool available) : log_(log), available_(available) {}
    bool isAvailable() const override { return available_; }
    void show(const QIcon&) override { log_.add("tray shown"); }
    // Every menu is kept, so the latest one is menus.back(), and each also adds "tray menu" to the
    // log.
    void setMenu(const shell::StatusMenu& menu) override
    {
        menus.push_back(menu);
        log_.add("tray menu");
    }
    std::vector<shell::StatusMenu> menus;

private:
    EffectLog& log_;
    bool available_;
};

class RecordingLoginManager final : public shell::LoginManager {
public:
    explicit RecordingLoginManager(EffectLog& log) : log_(log) {}
    void showLoginViewController() override { log_.add("show login"); }
    void showMainSplitViewController() override { log_.add("show main"); }
    // The three arguments are joined by single spaces: code "c", state "s" and host "h" log
    // "authorize c s h".
    void getAuthorizeToken(const std::string& code, const std::string& state, const std::string& host) override
    {
        log_.add("authorize " + code + " " + state + " " + host);
    }

private:
    EffectLog& log_;
};

class ScriptedVersionCheck final : public shell::VersionCheck {
public:
    explicit ScriptedVersionCheck(EffectLog& log) : log_(log) {}
    // The outcome is never decided here: the test calls pending with the outcome it wants, at the
    // moment it wants.
    void checkAtLaunch(std::function<void(shell::VersionCheckOutcome)> done) override
    {
        log_.add("version check");
        pending = std::move(done);
    }
    std::function<void(shell::VersionCheckOutcome)> pending;

private:
    EffectLog& log_;
};

// A credential store whose loading ends when the test says so.
class HeldCredentialStore final : public shell::CredentialStore {
public:
    explicit HeldCredentialStore(EffectLog& log) : log_(log) {}
    void load(Loaded done) override
    {
        log_.add("load credentials");
        pending = std::move(done);
    }
    // The base class first hears the held values or that none are available, and only then does
    // the load's callback get available. std::exchange empties pending before the call, so a
    // second finishLoading answers nothing, and a callback that calls load again keeps its new
    // pending.
    void finishLoading()
    {
        if (available)
            loaded(held);
        else
            unavailable();
        if (pending)
            std::exchange(pending, {})(available);
    }
    Loaded pending;
    Values held;            // what the loading finds
    bool available = true;  // false: a keyring that cannot be read

protected:
    // Saving does nothing and logs nothing.
    void persist(const shell::CredentialSet&, Kept) override {}

private:
    EffectLog& log_;
};

// The launch's services as fakes that log into one EffectLog, with scripted alerts and a held
// credential store.
struct FakeLaunch {
    // Whatever language the launch sets is undone when the fakes go.
    quorvel::test::LanguageScope language;
    EffectLog log;
    platform::NotificationCenter notifications;
    // Built from log, which is declared above, so the log already exists when these fakes take
    // their reference to it.
    std::shared_ptr<RecordingDefaults> defaults = std::make_shared<RecordingDefaults>(log);
    std::shared_ptr<fakes::ScriptedAlerts> alerts = std::make_shared<fakes::ScriptedAlerts>();
    std::shared_ptr<HeldCredentialStore> credentials = std::make_shared<HeldCredentialStore>(log);
    RecordingLoginManager loginManager{log};
    fakes::RecordingOpener opener;
    // Empty: a test registers the views its launch shows.
    shell::StoryboardFactory views;
    // Repointed by every services() call; it is null until the first call and valid only while the
    // LaunchServices that own the item live.
    FakeStatusItem* statusItem = nullptr;  // owned by the services
    std::optional<std::string> databaseFailure;
    QStringList uiLanguages{QStringLiteral("en-US")};
    // When false, refreshNoteDataDaily leaves the load pending, and the test finishes it later
    // through credentials->finishLoading().
    bool credentialsAnswerAtOnce = true;
    // Each status passed to exit, in order; the fake only records and logs it and doesn't end the
    // process.
    std::vector<int> exits;

    // The account an earlier session signed in: the settings name it and, with entryKept, the
    // credential store holds its login entry.
    void signedIn(const std::string& account, bool entryKept = true)
    {
        // These writes go through RecordingDefaults, so the log already holds two "set" entries
        // before the launch begins.
        defaults->set("lastLoginAccount", account);
        defaults->set("loginAccountsInfo", platform::TextDictionary{{"GoogleLogin", "{}"}});
        // Without entryKept, the settings name an account that the credential store has no entry
        // for.
        if (entryKept)
            credentials->held["loginAccountsInfo"] =
                account::GoogleAccountData{account, "a", "r", "Bearer", 1, "j", "s", std::nullopt, "c", "m"}.toJSONString();
    }

    // tray sets what the new status item reports from isAvailable; the item is moved into the
    // returned services.
    LaunchServices services(bool tray = true)
    {
        LaunchServices made;
        made.defaults = defaults;
        made.credentials = credentials;
        made.registerDefaultSettings = [this] { log.add("register defaults"); };
        made.configureDatabase = [this] {
            log.add("configure database");
            return databaseFailure;
        };
        made.uiLanguages = [this] { return uiLanguages; };
        made.setLanguage = [this](const std::string& code) {
            log.add("language " + code);
            shell::setLanguage(code);
        };
        made.loadBookmarks = [this] { log.add("load bookmarks"); };
        made.setAllPenDisconnected = [this] { log.add("pens disconnected"); };
        made.refreshNoteDataDaily = [this] {
            log.add("refresh notebooks");
            // The credential store answers on a later turn, as the keyring does.
            if (credentialsAnswerAtOnce)
                credentials->finishLoading();
        };
        made.openNotebookPages = [this] { log.add("notebook pages"); };
        made.notifications = &notifications;
        // "exit 1" is both logged and kept in exits, so tests can check the status as well as
        // where it falls in the order.
        made.exit = [this](int status) {
            exits.push_back(status);
            log.add("exit " + std::to_string(status));
        };
        auto item = std::make_unique<FakeStatusItem>(log, tray);
        statusItem = item.get();
        made.statusItem = std::move(item);
        made.opener = &opener;
        made.views = &views;
        made.loginManager = &loginManager;
        made.alerts = alerts.get();
        return made;
    }
};

} // namespace quorvel::app::test
