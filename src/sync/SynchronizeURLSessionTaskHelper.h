#pragma once

#include "account/GoogleLoginDataFunction.h"
#include "platform/Clock.h"
#include "shell/Synchronizer.h"
#include "sync/SyncStepServices.h"
#include "sync/SyncSteps.h"
#include "sync/core/SyncPhase.h"

#include <atomic>
#include <functional>
#include <memory>

class QNetworkAccessManager;

namespace quorvel::platform {
class NotificationCenter;
class ServiceConfiguration;
class UserDefaults;
} // namespace quorvel::platform

namespace quorvel::sync {

// The synchronisation engine: one run at a time of the signed-in account with the maker's ink store
// and file storage, the ink-store handle and the token refresh. It runs the machine's effects on the
// main thread: each phase's step through SyncSteps, the state and its dates in the program's user
// defaults (where the error sink writes too), "inkServerSynchronizeStateChanged" on the program's
// notification centre, the quit after a run. Main thread, except isTavoDataProcessing.
class SynchronizeURLSessionTaskHelper final : public shell::Synchronizer {
public:
    struct Services {
        QNetworkAccessManager& network;
        const platform::ServiceConfiguration& configuration;
        platform::Scheduler& scheduler;  // main-thread timers
        const platform::Clock& clock;    // the success date and the sink's failure date
        platform::NotificationCenter& notifications;  // the state's changes
        // The state and its dates, the kept failure, the recording folder and the pages' language.
        std::shared_ptr<platform::UserDefaults> defaults;
        account::GoogleLoginDataFunction loginData;
        std::function<void()> terminate;  // the program's one quit path
        // The steps of a run; empty: the ink-store ones.
        std::function<std::unique_ptr<SyncSteps>(SyncStepServices)> makeSteps;
        // The recordings' running times for their metadata; it outlives the engine. None: no metadata.
        RecordingDuration* recordingDuration = nullptr;
    };

    explicit SynchronizeURLSessionTaskHelper(Services services);
    ~SynchronizeURLSessionTaskHelper() override;

    void createUserDataHandle(std::function<void(bool created)> done) override;
    void startSynchronize() override;
    void cancelSynchronize() override;
    void resetBackOff() override;
    bool isSignInNeeded() const override;

    // After this many failed runs in a row, how long from the start of the last one until the next
    // may start: the tick, doubled with each further failure, up to ten minutes.
    static platform::Duration backOff(int failedRunsInARow);

    // Set while the recording-device import runs (written only through ImportSession); a run reaching
    // its next step meanwhile ends as a cancel.
    std::atomic<bool> isTavoDataProcessing{false};

    // Tests: each phase as the engine enters it.
    void setPhaseHook(std::function<void(InkServerSynchronizePhase)> hook);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace quorvel::sync
