/*
 * Runs the synchronisation engine around a private State that owns the HTTP layer, both serial
 * queues, the token refresher, handle creation, the steps and the SyncMachine. Public calls feed
 * the machine, and apply carries out the effects it returns, in order. Each step ends by posting a
 * StepEnd to the main thread, and stepEnded passes it back to the machine with its run id.
 * Failures reach reported, which notes a refused refresh token and fails the run unless the error
 * is a cancel.
 */
#include "sync/SynchronizeURLSessionTaskHelper.h"

#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/SerialQueue.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/NamesAndKeys.h"
#include "sync/AccountTokenRefresher.h"
#include "sync/InkStoreSyncSteps.h"
#include "sync/SyncHttp.h"
#include "sync/UploadSetUp.h"
#include "sync/UserHandleCreation.h"
#include "sync/core/SyncErrorSink.h"
#include "sync/core/SyncMachine.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace quorvel::sync {
namespace {

namespace keys = shell::defaultsKey;

// Traces the new state, writes its text under the state key, then calls synchronize on the
// defaults.
void storeState(platform::UserDefaults& defaults, InkServerSynchronizeState state)
{
    platform::trace("InkServer state set:", text(state));
    defaults.set(keys::inkServerSynchronizeState, std::string(text(state)));
    defaults.synchronize();
}

} // namespace

struct SynchronizeURLSessionTaskHelper::State {
    explicit State(Services given, SynchronizeURLSessionTaskHelper& engine);

    void apply(const SyncMachine::Effects& effects);
    void beginRun();
    void setUp();
    void startStep(const SyncEffect& effect);
    void finish(bool succeeded);
    void abortRequests();
    void stepEnded(std::uint64_t runId, const StepEnd& end);
    void reported(std::uint64_t runId, const SyncErrorType& error);
    void noteRefusedRefresh(const SyncErrorType& error);
    StrokeUploadContext freshHandleContext() const;

    Services services;
    SynchronizeURLSessionTaskHelper& engine;
    const std::shared_ptr<platform::UserDefaults> defaults;
    // The program's error sink, over the defaults, the clock and the notifications.
    const SyncErrorReport errorSink;
    platform::SerialQueue pageQueue{"synchronize_page_queue"};
    platform::SerialQueue strokeQueue{"synchronize_Stroke_queue"};
    SyncHttp http;
    std::shared_ptr<AccountTokenRefresher> refresher;
    // One refresh at a time for every request of the engine, runs and handle alike.
    std::shared_ptr<SharedTokenRefresh> sharedRefresh;
    UserHandleCreation handleCreation;
    std::shared_ptr<RetryCounter> createUserDataHandleRetryCount =
        std::make_shared<RetryCounter>(SyncFailDataEnum::handleDataFail);
    StrokeUploadContext handleContext;
    std::unique_ptr<SyncSteps> steps;
    SyncMachine machine;
    // Empty until the first beginRun. After that it holds the latest run, which the next beginRun
    // replaces.
    std::optional<SyncRun> run;
    // Cleared in beginRun, filled by setUp, and read when the send step builds its elements.
    PageStrokeIndex strokesInPage;
    // The back-off after failed runs, measured from the start of the last run.
    int failedRunsInARow = 0;
    platform::Timestamp lastRunStarted;
    // The refresh token was refused: no run starts until sign-out.
    bool signInNeeded = false;
    // Queued work finds the engine gone through this.
    std::shared_ptr<State*> self = std::make_shared<State*>(this);
};

// defaults, errorSink, http and handleCreation read from services after it is moved in. This works
// only because services is declared before them.
SynchronizeURLSessionTaskHelper::State::State(Services given, SynchronizeURLSessionTaskHelper& engine)
    : services(std::move(given))
    , engine(engine)
    , defaults(services.defaults)
    , errorSink([defaults = defaults, clock = &services.clock,
                 notifications = &services.notifications](const SyncErrorType& error) {
        inkServerSyncErrorHandler(error, *defaults, *clock, *notifications);
    })
    , http({services.network, services.configuration, services.loginData, services.scheduler, services.clock})
    , handleCreation({http, services.configuration, services.loginData, {}})
{
    // The refresher's callback, the run's reporter and its poster all hold this weak pointer. Once
    // the State is destroyed, lock() gives null, and they fall back to the sink or drop the end.
    const std::weak_ptr<State*> weak = self;
    // Failures outside a run (the handle, a refresh for it) go straight to the sink; inside one they also
    // mark it failed, through the run's own reporter.
    refresher = std::make_shared<AccountTokenRefresher>(AccountTokenRefresher::Services{
        http, services.configuration, services.loginData, [weak, sink = errorSink](const SyncErrorType& error) {
            const auto alive = weak.lock();
            // While a run is active, a refresh failure goes through reported with the current run
            // id, which also notes a refusal and writes to the sink. Otherwise the refusal is
            // noted here and the sink is called directly. With the engine gone, only the sink is
            // called.
            if (alive && (*alive)->machine.runActive()) {
                (*alive)->reported((*alive)->machine.runId(), error);
                return;
            }
            if (alive)
                (*alive)->noteRefusedRefresh(error);
            sink(error);
        }});
    sharedRefresh = std::make_shared<SharedTokenRefresh>(refresher);
    // Must come after sharedRefresh is made, because freshHandleContext copies it into the
    // context.
    handleContext = freshHandleContext();
    const SyncStepServices stepServices{http, services.configuration, pageQueue, strokeQueue, services.scheduler,
                                        services.clock, *defaults, services.recordingDuration};
    // An empty makeSteps gives the ink-store steps. stepServices refers to this State's http and
    // queues.
    steps = services.makeSteps ? services.makeSteps(stepServices) : std::make_unique<InkStoreSyncSteps>(stepServices);
}

// The handle's context has no account and uses the error sink as both reporter and sink, so a
// handle failure never marks a run failed.
StrokeUploadContext SynchronizeURLSessionTaskHelper::State::freshHandleContext() const
{
    StrokeUploadContext context;
    context.refresher = sharedRefresh;
    context.retryCount = createUserDataHandleRetryCount;
    context.reporter = errorSink;
    context.errorSink = errorSink;
    return context;
}

SynchronizeURLSessionTaskHelper::SynchronizeURLSessionTaskHelper(Services services)
    : state_(std::make_unique<State>(std::move(services), *this))
{
}

SynchronizeURLSessionTaskHelper::~SynchronizeURLSessionTaskHelper()
{
    // A run's requests end with the engine; nothing of them reports.
    state_->abortRequests();
}

void SynchronizeURLSessionTaskHelper::setPhaseHook(std::function<void(InkServerSynchronizePhase)> hook)
{
    state_->machine.setPhaseHook(std::move(hook));
}

void SynchronizeURLSessionTaskHelper::createUserDataHandle(std::function<void(bool created)> done)
{
    // Each handle creation starts with its refresh count reset.
    state_->createUserDataHandleRetryCount->reset();
    state_->handleCreation.createUserDataHandle(state_->handleContext, std::move(done));
}

// One failure gives 10 s, two give 20 s, three give 40 s. With seven, the doubling reaches 640 s
// and is clamped to 600 s. The loop stops doubling once delay reaches ten minutes, so large counts
// do not keep multiplying. Zero or negative counts give no wait.
platform::Duration SynchronizeURLSessionTaskHelper::backOff(int failedRunsInARow)
{
    constexpr platform::Duration tick = std::chrono::seconds(10);
    constexpr platform::Duration longest = std::chrono::minutes(10);
    if (failedRunsInARow <= 0)
        return platform::Duration::zero();
    platform::Duration delay = tick;
    for (int i = 1; i < failedRunsInARow && delay < longest; ++i)
        delay *= 2;
    return std::min(delay, longest);
}

bool SynchronizeURLSessionTaskHelper::isSignInNeeded() const
{
    return state_->signInNeeded;
}

void SynchronizeURLSessionTaskHelper::resetBackOff()
{
    state_->failedRunsInARow = 0;
}

void SynchronizeURLSessionTaskHelper::startSynchronize()
{
    State& state = *state_;
    // A start while a run is active is ignored.
    if (state.machine.runActive())
        return;
    // The same refused token would be sent again and again: the error stays until a new sign-in.
    if (state.signInNeeded) {
        platform::trace("synchronize: a new sign-in is needed... return");
        return;
    }
    // A second of slack: the tick's timer may fire a little before its ten seconds are up.
    const platform::Timestamp now = state.services.clock.now();
    // With two failures the wait is 20 s. A call 19.5 s after the last start passes, because 20.5
    // is not below 20. A call at 18 s returns, because 19 is below 20.
    if (now + std::chrono::seconds(1) < state.lastRunStarted + backOff(state.failedRunsInARow)) {
        platform::trace("synchronize: backing off after", state.failedRunsInARow, "failed runs... return");
        return;
    }
    // During an import, lastRunStarted is left as it was, so the back-off still counts from the
    // last start made without one.
    if (!isTavoDataProcessing.load())
        state.lastRunStarted = now;
    // A missing key passes nullopt to the machine. A present one is parsed by
    // synchronizeStateFromText first.
    const auto stored = state_->defaults->stringForKey(keys::inkServerSynchronizeState);
    state_->apply(state_->machine.start(stored ? synchronizeStateFromText(*stored) : std::nullopt,
                                        isTavoDataProcessing.load()));
}

void SynchronizeURLSessionTaskHelper::cancelSynchronize()
{
    State& state = *state_;
    // Sign-out: the next account starts afresh.
    state.failedRunsInARow = 0;
    // Clears signInNeeded. Only if it had been set and no run is active does it store and announce
    // the none state. The machine's cancel effects are applied either way.
    if (std::exchange(state.signInNeeded, false) && !state.machine.runActive()) {
        SyncEffect storeNone;
        storeNone.kind = SyncEffect::Kind::storeNone;
        SyncEffect announceNone;
        announceNone.kind = SyncEffect::Kind::announceNone;
        state.apply({storeNone, announceNone});
    }
    state.apply(state.machine.cancel());
}

void SynchronizeURLSessionTaskHelper::State::apply(const SyncMachine::Effects& effects)
{
    for (const SyncEffect& effect : effects) {
        switch (effect.kind) {
        case SyncEffect::Kind::storeNone:
            storeState(*defaults, InkServerSynchronizeState::none);
            break;
        case SyncEffect::Kind::announceNone:
            services.notifications.post(
                shell::notification::inkServerSynchronizeStateChanged,
                {{std::string(shell::userInfoKey::syncState), std::string(text(InkServerSynchronizeState::none))}});
            break;
        case SyncEffect::Kind::beginRun:
            beginRun();
            break;
        case SyncEffect::Kind::setUp:
            setUp();
            break;
        case SyncEffect::Kind::startStep:
            startStep(effect);
            break;
        case SyncEffect::Kind::storeRunning:
            // A first page that failed at once has stored "error": the run ends with that.
            if (!isSyncErrorOccued(*defaults))
                storeState(*defaults, InkServerSynchronizeState::running);
            break;
        case SyncEffect::Kind::finish:
            finish(effect.succeeded);
            break;
        case SyncEffect::Kind::abortRequests:
            abortRequests();
            break;
        }
    }
}

void SynchronizeURLSessionTaskHelper::State::beginRun()
{
    const std::uint64_t runId = machine.runId();
    const std::weak_ptr<State*> weak = self;
    StrokeUploadContext context;
    // The account is read once and kept for the whole run. Without a login account, the run uses
    // shell::Guest.
    context.account = services.loginData.lastLoginAccount().value_or(std::string(shell::Guest));
    context.refresher = sharedRefresh;
    // Inside the run, a failure marks this run's id. Once the engine is gone, it only reaches the
    // sink.
    context.reporter = [weak, runId, sink = errorSink](const SyncErrorType& error) {
        if (const auto alive = weak.lock())
            (*alive)->reported(runId, error);
        else
            sink(error);
    };
    context.errorSink = errorSink;
    // Every end goes through postToMain. An end raised inside startStep, such as empty metadata or
    // an empty send, reaches stepEnded later and not inside the apply that started it.
    run.emplace(runId, std::move(context), [weak](std::uint64_t id, StepEnd end) {
        platform::postToMain([weak, id, end = std::move(end)] {
            if (const auto alive = weak.lock())
                (*alive)->stepEnded(id, end);
        });
    });
    // Drops the previous run's page index before this run's setUp fills it.
    strokesInPage.clear();
}

void SynchronizeURLSessionTaskHelper::State::noteRefusedRefresh(const SyncErrorType& error)
{
    // Only a refused refresh token sets it. startSynchronize then returns at once until
    // cancelSynchronize clears it.
    if (error.errorType == SyncError::refreshTokenExpiredError)
        signInNeeded = true;
}

void SynchronizeURLSessionTaskHelper::State::reported(std::uint64_t runId, const SyncErrorType& error)
{
    noteRefusedRefresh(error);
    errorSink(error);
    // Every reported error goes to the sink. A request cancelled by the run (nsError with
    // kCancelledRequestCode, as syncTransportErrorCode gives for abortedByRun) does not fail the
    // run.
    if (error.errorType == SyncError::nsError && error.errorCode == kCancelledRequestCode)
        return;
    machine.failureReported(runId);
}

void SynchronizeURLSessionTaskHelper::State::setUp()
{
    // Gathers the run account's unsent strokes and linked recordings. The dictionary replaces the
    // run's, and the audio upload adds to it later.
    SynchronizeData data = setUpSynchronizeData(run->account(), errorSink);
    strokesInPage = std::move(data.strokesInPage);
    run->audioFileInfoDict() = std::move(data.audioFileInfoDict);
}

void SynchronizeURLSessionTaskHelper::State::startStep(const SyncEffect& effect)
{
    const SyncRun& current = *run;
    switch (effect.step) {
    case SyncStep::getUserStrokeData:
        steps->getUserStrokeDataFromInkServer(current);
        return;
    case SyncStep::updateDataPointer:
        steps->updateUserDataReadPointUsingHandleAndDataPointer(current, effect.dataPointer);
        return;
    case SyncStep::fileListForDownload:
        steps->getFileInformationListFromInkStorage(current, FileListUse::download);
        return;
    case SyncStep::fileListForUpload:
        steps->getFileInformationListFromInkStorage(current, FileListUse::upload);
        return;
    case SyncStep::updateMetadata:
        // SyncSteps expects a non-empty dictionary in phase 7, so an empty one ends the step at
        // once.
        if (current.audioFileInfoDict().empty()) {
            current.metadataUpdatesEnded();
            return;
        }
        steps->parseInkStorageUploadFileInfoToInkStorageMIMETypeInfo(current, current.audioFileInfoDict());
        return;
    case SyncStep::sendUserStrokeData: {
        // When there are elements, they are split in order into groups of at most the pagePerOnce
        // sending limit. With none, the upload ends without any request.
        std::vector<SendingElement> elements = makeInkServerSendingData(strokesInPage);
        if (elements.empty()) {
            platform::trace("Sending stroke is empty! Stroke upload finished");
            current.strokeUploadEnded();
            return;
        }
        steps->sendUserStrokeDataToInkServer(
            current, splitSendingData(std::move(elements), sendingLimit(InkServerSendingDataSize::pagePerOnce)));
        return;
    }
    }
}

void SynchronizeURLSessionTaskHelper::State::finish(bool succeeded)
{
    // Each accepted group has marked its own strokes; a run with a failure keeps the error it stored.
    failedRunsInARow = succeeded ? 0 : failedRunsInARow + 1;
    if (succeeded) {
        defaults->set(keys::lastSynchronizedDate_Success, services.clock.now());
        storeState(*defaults, InkServerSynchronizeState::finished);
    } else {
        // A failure that was reported stays shown; a step that failed without one leaves nothing to show.
        storeState(*defaults, isSyncErrorOccued(*defaults) ? InkServerSynchronizeState::error : InkServerSynchronizeState::none);
    }
    // The quit flag is cleared and synchronized before terminate is queued on the main thread. It
    // is cleared even when no terminate callback was given.
    if (defaults->boolForKey(keys::terminateAfterSynchronize)) {
        defaults->set(keys::terminateAfterSynchronize, false);
        defaults->synchronize();
        if (services.terminate)
            platform::postToMain(services.terminate);
    }
}

// Cancels the current run, any refresh under way and the handle's context. It then gives the
// handle a fresh context, so the next createUserDataHandle does not start from the cancelled one.
void SynchronizeURLSessionTaskHelper::State::abortRequests()
{
    if (run)
        run->cancel();
    refresher->cancel();
    handleContext.cancel();
    handleContext = freshHandleContext();
}

void SynchronizeURLSessionTaskHelper::State::stepEnded(std::uint64_t runId, const StepEnd& end)
{
    // The run id lets the machine match this end to its run. The import flag is read again, so a
    // step reached during an import can end as a cancel.
    apply(machine.stepEnded(runId, end, engine.isTavoDataProcessing.load()));
}

} // namespace quorvel::sync
