/*
 * Test fixture for stroke uploads: it signs in one account, saves its ink-store handle, points
 * SyncHttp at a fake ink store on loopback and wires a StrokeUploadContext whose reports are
 * collected. ScriptedTokenRefresher stands in for the engine's token refresh. It queues each
 * refresh callback and answers from a scripted deque, writing the new token into the login entry
 * before each successful callback. startUpload reads the account's unsynchronised strokes, splits
 * them into sending groups and hands every group to one StrokeUpload under a single TaskGroup.
 * waitForCompletion pumps events until that group's notify has fired. TearDown destroys the upload
 * before waiting on the stroke queue, and only then tears down the store.
 */
#pragma once

#include "sync/SyncServiceTest.h"

#include "account/GoogleLoginDataFunction.h"
#include "fakes/FakeHttpServer.h"
#include "fakes/FakeInkStore.h"
#include "fakes/LoopbackConfiguration.h"
#include "fakes/UploadWatchingNetwork.h"
#include "gallery/WidgetTests.h"
#include "platform/Clock.h"
#include "platform/SerialQueue.h"
#include "platform/ServiceConfiguration.h"
#include "shell/credentials/CredentialStore.h"
#include "store/DBFunctionForQuorvel.h"
#include "sync/StrokeUpload.h"
#include "sync/SyncHttp.h"
#include "sync/UploadSetUp.h"
#include "sync/core/SyncEnums.h"

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quorvel::sync::test {

// Default account for every helper below and the email SetUp signs in.
inline constexpr const char* kAccount = "o'hara@example.com";
// Handle number saved for the account in SetUp and given to the fake ink store, so both sides
// agree on it.
inline constexpr std::int64_t kHandle = 7;

// The engine's token refresh as the tests script it: each refresh takes the next answer, or waits
// while `hold` is set. A successful one stores `newToken` in the login entry first, as the real one does.
class ScriptedTokenRefresher final : public TokenRefresher {
public:
    explicit ScriptedTokenRefresher(account::GoogleLoginDataFunction loginData) : loginData_(std::move(loginData)) {}

    // Every call counts, even a held one. With hold set, the callback only queues until the test
    // calls answerWaiting itself.
    void refresh(std::function<void(bool)> done) override
    {
        ++calls;
        waiting_.push_back(std::move(done));
        if (!hold)
            answerWaiting();
    }
    // Answers waiting callbacks in the order they came, each taking the front scripted answer, or
    // true once the script runs out. For example, with answers {false} and two refreshes waiting,
    // the first gets false and the second true.
    void answerWaiting()
    {
        while (!waiting_.empty()) {
            const bool refreshed = answers.empty() ? true : answers.front();
            if (!answers.empty())
                answers.pop_front();
            if (refreshed) {
                // The token is saved before done runs, so a callback that retries already reads
                // newToken from the login entry.
                auto entry = loginData_.getUserGoogleAccountData();
                entry->accessToken = newToken;
                loginData_.saveRefreshedEntry(*entry);
            }
            // The callback leaves the queue before it runs, so a refresh started from inside done
            // is queued behind it and is not answered twice.
            auto done = std::move(waiting_.front());
            waiting_.pop_front();
            done(refreshed);
        }
    }

    std::deque<bool> answers;  // empty: every refresh succeeds
    std::string newToken = "new.T0ken";
    // While true, refresh only queues, letting a test hold several refreshes open at once.
    bool hold = false;
    // Counts refresh calls, held ones included.
    int calls = 0;

private:
    account::GoogleLoginDataFunction loginData_;
    std::deque<std::function<void(bool)>> waiting_;
};

// A signed-in account with an ink-store handle, its strokes in a temp database, the ink store faked on
// loopback behind the configuration, and one run's upload context whose reports the test reads.
class UploadTest : public SyncServiceTest {
protected:

    void SetUp() override
    {
        // Signing in comes before the handle save and the refresher, both of which read the
        // signed-in entry.
        StoreTest::SetUp();
        signInWithToken(kAccount, "acc.T0ken+/=");
        refresher_ = std::make_shared<ScriptedTokenRefresher>(loginData());
        ASSERT_TRUE(store::saveUserHandleData(kAccount, kHandle, "scope", "pointer", std::nullopt, true, "c", "m"));
        // Builds configuration_ and http_, which startUpload dereferences, so it must run before
        // any upload.
        useInkStoreAt(server_.address().toStdString());
        context_.account = kAccount;
        // refresher_ keeps a direct pointer so tests can script answers, hold and token behind the
        // shared wrapper.
        context_.refresher = std::make_shared<SharedTokenRefresh>(refresher_);
        // The reporter may run off the test thread, hence the mutex. reports() hands out a copy
        // taken under the same lock.
        context_.reporter = [this](const SyncErrorType& error) {
            std::lock_guard lock(reportsMutex_);
            reports_.push_back(error);
        };
        context_.errorSink = errorSink();
    }

    void TearDown() override
    {
        // The upload goes first so that it can post no more stroke work. Draining strokeQueue_
        // then lets queued work finish before the store is torn down.
        upload_.reset();
        strokeQueue_.waitUntilIdle();
        StoreTest::TearDown();
    }

    // Each call wraps the same defaults_ and credentials_, so every accessor sees the others'
    // saves.
    account::GoogleLoginDataFunction loginData() const { return {defaults_, credentials_}; }

    void signInWithToken(const std::string& account, const std::string& token)
    {
        account::GoogleAccountData entry;
        entry.email = account;
        entry.accessToken = token;
        entry.refreshToken = "ref.T0ken";
        entry.tokenType = "Bearer";
        ASSERT_TRUE(loginData().saveSignIn(entry, shell::TessamLoginType::Google));
    }

    void useInkStoreAt(const std::string& address)
    {
        // Calling this again replaces both the configuration and the HTTP client, so a test can
        // move the ink store elsewhere.
        configuration_ = fakes::loopbackConfiguration(R"({"inkStoreAddress": ")" + address + "\"}");
        http_ = std::make_unique<SyncHttp>(
            SyncHttp::Services{network_, *configuration_, loginData(), clock_, clock_, SyncHttp::kTimeout});
    }

    // `count` strokes of `dots` dots on one page; start times fall so that each run's earliest start is
    // its last stroke's.
    static void storeStrokes(int count, const std::string& page, const std::string& account = kAccount, int dots = 3)
    {
        std::vector<store::StrokeEntry> entries;
        // Stroke i starts at 1618846245123 - i*1000 and ends 850 ms later. For count 3 the starts
        // are …245123, …244123 and …243123.
        for (int i = 0; i < count; ++i) {
            store::StrokeEntry stroke = entry(page, dots);
            stroke.account = account;
            stroke.startTimeMilliSec = std::to_string(1618846245123 - i * 1000);
            stroke.endTimeMilliSec = std::to_string(1618846245123 - i * 1000 + 850);
            entries.push_back(std::move(stroke));
        }
        ASSERT_TRUE(store::addStrokesToDB(std::move(entries)));
    }

    static std::vector<std::int64_t> unsynchronized(const std::string& account = kAccount)
    {
        std::vector<std::int64_t> numbers;
        // Data numbers in the order the store returns them.
        store::getUnsynchronizedStrokes(account).forEach(
            [&](store::ExtensionStrokeData&& stroke) { numbers.push_back(stroke.dataNumber); });
        return numbers;
    }

    // One run's stroke upload of the account's unsynchronised strokes, as the engine drives it: set-up,
    // sending list, groups of five, each sent with its membership, and the completion on the group.
    std::vector<UploadGroup> startUpload()
    {
        const SynchronizeData data = setUpSynchronizeData(kAccount, errorSink());
        const auto groups = splitSendingData(makeInkServerSendingData(data.strokesInPage),
                                             sendingLimit(InkServerSendingDataSize::pagePerOnce));
        upload_ = std::make_unique<StrokeUpload>(
            StrokeUpload::Services{*http_, *configuration_, strokeQueue_, *defaults_, {}}, context_);
        // The TaskGroup's completion is registered only after every group has entered, and it
        // counts into completions_.
        const auto group = TaskGroup::make();
        for (const UploadGroup& sending : groups)
            upload_->sendUserStrokeDataToInkServer(sending, group->enter());
        group->notify([this] { ++completions_; });
        return groups;
    }

    bool waitForCompletion()
    {
        // The result is whether the group completed before processEventsUntil gave up. The DB
        // queue is drained after it so the synchronised marks are already written when the test
        // reads the store.
        const bool completed = quorvel::test::processEventsUntil([this] { return completions_ > 0; });
        store::realmDBQueue().waitUntilIdle();
        return completed;
    }

    std::vector<SyncErrorType> reports()
    {
        std::lock_guard lock(reportsMutex_);
        return reports_;
    }

    // Only POSTs to the fake ink store's data path count as uploads.
    QList<fakes::FakeHttpRequest> uploads() const { return server_.received("POST", inkStore_.dataPath()); }

    fakes::FakeHttpServer server_;
    // Declared after server_, which it is built on; members are initialised in declaration order.
    fakes::FakeInkStore inkStore_{server_, kHandle};
    std::shared_ptr<shell::CredentialStore> credentials_ = shell::CredentialStore::makeInMemory();
    std::optional<platform::ServiceConfiguration> configuration_;
    fakes::UploadWatchingNetwork network_;
    platform::ManualScheduler clock_;
    std::unique_ptr<SyncHttp> http_;
    platform::SerialQueue strokeQueue_{"synchronize_Stroke_queue"};
    std::shared_ptr<ScriptedTokenRefresher> refresher_;
    StrokeUploadContext context_;
    // Declared after strokeQueue_, so the upload is destroyed first even without TearDown.
    std::unique_ptr<StrokeUpload> upload_;
    int completions_ = 0;

private:
    std::mutex reportsMutex_;
    std::vector<SyncErrorType> reports_;
};

} // namespace quorvel::sync::test
