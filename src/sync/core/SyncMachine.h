#pragma once

#include "sync/core/SyncEnums.h"
#include "sync/core/SyncPhase.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::sync {

// The steps a phase starts.
enum class SyncStep {
    getUserStrokeData,        // phases 0 and 2
    updateDataPointer,        // phases 1 and 3, with the pointer
    fileListForDownload,      // phase 4
    fileListForUpload,        // phase 5
    updateMetadata,           // phase 7
    sendUserStrokeData,       // phase 8
};

// One thing the engine does, in the order the machine gives them.
struct SyncEffect {
    enum class Kind {
        storeNone,        // "none" under the stored state
        announceNone,     // "inkServerSynchronizeStateChanged" with {"syncState": "none"}
        beginRun,         // a new run: its id, account, cancel flag, counts and request registry
        setUp,            // the run's set-up, once per run
        startStep,        // `step`, with `dataPointer` for the pointer move
        storeRunning,     // "running", unless the stored state is "error" (the first page failed at once)
        finish,           // the end: the success date and "finished" when `succeeded`; else "error"
                          // when a failure was kept, "none" when none was; then the quit when
                          // "terminateAfterSynchronize" asks for it
        abortRequests,    // the run's requests under way end as cancelled, and nothing of it reports
    };
    Kind kind = Kind::storeNone;
    SyncStep step = SyncStep::getUserStrokeData;
    std::string dataPointer;
    bool succeeded = false;

    bool operator==(const SyncEffect&) const = default;
};

// The phase machine of the synchronisation: events in, effects out, no I/O. It owns the phase, the
// flags it is decided by, the read pointer and whether a run is active or failed. A step's end counts only for
// the run and the step it belongs to; anything late or foreign is dropped. Main thread.
class SyncMachine {
public:
    using Effects = std::vector<SyncEffect>;

    // The tick and synchronise-now. Nothing during a run or while the recording-device import runs;
    // otherwise a stale "error" becomes "none", the reset announces "none" and the run starts.
    Effects start(std::optional<InkServerSynchronizeState> stored, bool importRunning);
    // Nothing without a run; otherwise the run ends as cancelled.
    Effects cancel();
    // A step's end, queued by the run. The import flag is read as each phase begins: a run that finds
    // the import running ends as a cancel.
    Effects stepEnded(std::uint64_t runId, const StepEnd& end, bool importRunning);
    // A failure of this run was reported (not a cancelled request): its end stores no success.
    void failureReported(std::uint64_t runId);

    bool runActive() const { return runActive_; }
    std::uint64_t runId() const { return runId_; }

    // Tests: every phase as it begins.
    void setPhaseHook(std::function<void(InkServerSynchronizePhase)> hook) { phaseHook_ = std::move(hook); }

private:
    void resetSynchronizeState();
    void doSync(bool importRunning, Effects& effects);
    void runPhase(Effects& effects);
    void startStep(SyncStep step, Effects& effects, std::string dataPointer = {});
    void endAsCancelled(Effects& effects);
    bool awaits(StepEnd::Kind kind) const;

    InkServerSynchronizePhase synchronizePhase_ = InkServerSynchronizePhase::start;
    std::string userNextDataPointer_;
    // Set once the last page is stored (no more follow): the pointer move that comes next is the last.
    bool isDownloadStrokeDataToDBFinished_ = false;
    bool isSetUpFinished_ = false;
    // Cleared by a cancel, a failure and the end: a run's late steps then start nothing.
    bool runActive_ = false;
    bool runFailed_ = false;
    std::uint64_t runId_ = 0;
    std::optional<SyncStep> awaitedStep_;
    std::function<void(InkServerSynchronizePhase)> phaseHook_;
};

} // namespace quorvel::sync
