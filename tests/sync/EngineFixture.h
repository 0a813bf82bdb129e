/*
 * Gives sync tests one fixture for the whole engine. A single fake HTTP server hosts both the
 * account service and the ink store, and the configuration points all three service addresses at
 * its loopback address. User defaults, an in-memory credential store and a manual clock cover the
 * rest. Tests call signInAccount and makeEngine, then read back the stored state and dates, the
 * last saved failure, the announced states, phases and quits, and the trace.
 */
#pragma once

#include "sync/SyncServiceTest.h"

#include "account/GoogleLoginDataFunction.h"
#include "fakes/FakeAccountService.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/FakeInkStore.h"
#include "fakes/LoopbackConfiguration.h"
#include "fakes/TraceCapture.h"
#include "gallery/WidgetTests.h"
#include "platform/Clock.h"
#include "platform/NotificationCenter.h"
#include "platform/ServiceConfiguration.h"
#include "shell/credentials/CredentialStore.h"
#include "shell/NamesAndKeys.h"
#include "sync/SynchronizeURLSessionTaskHelper.h"
#include "sync/core/SyncErrorType.h"

#include <QNetworkAccessManager>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::sync::test {

inline constexpr const char* kEngineAccount = "lee@example.com";
inline constexpr std::int64_t kEngineHandle = 42;

// Every service of the engine faked on loopback (account service with its two clients, ink store
// trusting the account service's current token), a temp database, fresh user defaults, an
// in-memory credential store, virtual time, and the trace's lines. The engine is made by makeEngine().
class EngineTest : public SyncServiceTest {
protected:

    void SetUp() override
    {
        StoreTest::SetUp();
        trace_.clear();  // the engine's lines, not the database's set-up
        const std::string address = server_.address().toStdString();
        configuration_ = fakes::loopbackConfiguration(
            R"({"accountServiceAddress": ")" + address + R"(", "inkStoreAddress": ")" + address +
            R"(", "fileStorageAddress": ")" + address +
            R"(", "googleClientID": "g-client", "googleClientSecret": "g-secret", "appleClientIDPrefix": "a-client",
                "applicationDomain": "quorvel.test", "appleClientSecret": "a-secret"})");
        accountService_.addClient("g-client", "g-secret");
        // This id is the configured prefix joined to the application domain by '@'.
        accountService_.addClient("a-client@quorvel.test", "a-secret");
        accountService_.refreshTokenClient = "g-client";
        // The token is read on every request, so one the account service has since rotated is
        // accepted at once.
        inkStore_.currentToken = [this] { return accountService_.accessToken; };
        stateObserver_ = platform::ScopedObserver(
            notifications_, std::string(shell::notification::inkServerSynchronizeStateChanged),
            [this](const platform::Notification& notification) {
                // An announcement without a string state is recorded as "?", so it still counts as
                // one entry.
                announced_.push_back(platform::valueAs<std::string>(
                    notification.userInfo.at(std::string(shell::userInfoKey::syncState))).value_or("?"));
            });
    }

    void TearDown() override
    {
        engine_.reset();
        StoreTest::TearDown();
    }

    // Each call builds a new accessor over the same defaults and credential store.
    account::GoogleLoginDataFunction loginData() const { return {defaults_, credentials_}; }

    // The account signed in with the account service's current tokens.
    void signInAccount(const std::string& account = kEngineAccount,
                       shell::TessamLoginType type = shell::TessamLoginType::Google)
    {
        account::GoogleAccountData entry;
        entry.email = account;
        // The tokens are copied at call time, so a later rotation by the account service does not
        // reach this entry.
        entry.accessToken = accountService_.accessToken.toStdString();
        entry.refreshToken = accountService_.refreshToken.toStdString();
        entry.tokenType = "Bearer";
        entry.jti = "jti-0";
        entry.scope = "userdata.read";
        entry.lastVisitData = "2026-11-30T08:00:00Z";
        entry.createdAt = "2025-03-14T09:26:53Z";
        entry.modifiedAt = "2026-11-30T08:00:00Z";
        // ASSERT_TRUE in a void function ends only this function on failure; the caller goes on.
        ASSERT_TRUE(loginData().saveSignIn(entry, type));
    }

    void makeEngine(std::function<std::unique_ptr<SyncSteps>(SyncStepServices)> makeSteps = {},
                    RecordingDuration* recordingDuration = nullptr)
    {
        // clock_ fills two of the service slots. The quit callback only counts quits.
        engine_ = std::make_unique<SynchronizeURLSessionTaskHelper>(SynchronizeURLSessionTaskHelper::Services{
            network_, *configuration_, clock_, clock_, notifications_, defaults_, loginData(), [this] { ++quits_; }, std::move(makeSteps),
            recordingDuration});
        // Phases are kept as numbers so tests can compare plain ints.
        engine_->setPhaseHook([this](InkServerSynchronizePhase phase) { phases_.push_back(number(phase)); });
    }

    std::optional<std::string> storedState() const
    {
        return defaults_->stringForKey(shell::defaultsKey::inkServerSynchronizeState);
    }
    std::optional<platform::Timestamp> storedDate(std::string_view key) const { return defaults_->dateForKey(key); }

    // The last failure the error sink kept.
    std::optional<SyncErrorType> lastFailure() const
    {
        const auto stored = platform::valueAs<std::vector<std::uint8_t>>(
            defaults_->value(shell::defaultsKey::inkServerSynchronize_FailReaseon));
        if (!stored)
            return std::nullopt;
        // With exceptions off, bad bytes give a discarded value instead of a throw. Anything
        // readJson rejects then yields nullopt.
        const json parsed = json::parse(stored->begin(), stored->end(), nullptr, false);
        SyncErrorType error;
        std::string reason;
        if (!readJson(parsed, error, reason))
            return std::nullopt;
        return error;
    }
    // Gives late answers and queued work the chance to come, for a test that checks none does.
    static void settle() { quorvel::test::processEventsFor(std::chrono::milliseconds(50)); }

    // Each announced "error" state counts once, so repeated announcements are all counted.
    int failuresReported() const { return static_cast<int>(std::count(announced_.begin(), announced_.end(), "error")); }

    std::string traced() const { return trace_.text(); }

    // Declared before the fakes that take it, so it is built first and destroyed after them.
    fakes::FakeHttpServer server_;
    fakes::FakeAccountService accountService_{server_};
    fakes::FakeInkStore inkStore_{server_, kEngineHandle};
    std::shared_ptr<shell::CredentialStore> credentials_ = shell::CredentialStore::makeInMemory();
    std::optional<platform::ServiceConfiguration> configuration_;
    QNetworkAccessManager network_;
    platform::ManualScheduler clock_{platform::Timestamp{std::chrono::seconds(1'780'000'000)}};
    std::unique_ptr<SynchronizeURLSessionTaskHelper> engine_;
    std::vector<int> phases_;
    std::vector<std::string> announced_;
    int quits_ = 0;

private:
    platform::ScopedObserver stateObserver_;
    fakes::TraceCapture trace_;
};

} // namespace quorvel::sync::test
