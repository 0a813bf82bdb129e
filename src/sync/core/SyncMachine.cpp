/*
 * Runs a synchronisation as a pure state machine. Each call returns effects for the caller to
 * carry out, and touches no network or storage itself. start() resets the run and walks the
 * phases. stepEnded() takes one result of the single awaited step, moves the phase and starts the
 * next step. cancel() and the failure path end the run. runId_ tags each run, so results of an
 * older run are dropped. The download loop alternates page fetch and pointer move until no page is
 * left. Then it does file download, file upload, metadata update and stroke upload, and finishes.
 */
#include "sync/core/SyncMachine.h"

#include "platform/Trace.h"

namespace quorvel::sync {

using Phase = InkServerSynchronizePhase;

namespace {

SyncEffect effectOf(SyncEffect::Kind kind)
{
    SyncEffect effect;
    effect.kind = kind;
    return effect;
}

} // namespace

// A second start while a run is active, or while an import runs, changes nothing and returns no
// effects.
SyncMachine::Effects SyncMachine::start(std::optional<InkServerSynchronizeState> stored, bool importRunning)
{
    if (runActive_) {
        platform::trace("synchronize: a run is under way... return");
        return {};
    }
    if (importRunning) {
        platform::trace("* Tavo data processing ! Cancel synchronize ");
        return {};
    }
    Effects effects;
    // A failure of the last run is shown until the next one starts, not for ever.
    if (stored == InkServerSynchronizeState::error)
        effects.push_back(effectOf(SyncEffect::Kind::storeNone));
    effects.push_back(effectOf(SyncEffect::Kind::announceNone));
    // The reset comes before beginRun, so the new run's id is set before the caller starts any of
    // its work.
    resetSynchronizeState();
    effects.push_back(effectOf(SyncEffect::Kind::beginRun));
    doSync(importRunning, effects);
    return effects;
}

void SyncMachine::resetSynchronizeState()
{
    synchronizePhase_ = Phase::start;
    userNextDataPointer_.clear();
    isDownloadStrokeDataToDBFinished_ = false;
    isSetUpFinished_ = false;
    runFailed_ = false;
    awaitedStep_.reset();
    // Any step end or failure report still carrying the previous id no longer matches and is
    // ignored.
    ++runId_;
    runActive_ = true;
}

SyncMachine::Effects SyncMachine::cancel()
{
    if (!runActive_)
        return {};
    Effects effects;
    endAsCancelled(effects);
    return effects;
}

// No finish effect is given: the stored state goes back to "none" and the requests are aborted.
void SyncMachine::endAsCancelled(Effects& effects)
{
    runActive_ = false;
    awaitedStep_.reset();
    effects.push_back(effectOf(SyncEffect::Kind::storeNone));
    effects.push_back(effectOf(SyncEffect::Kind::announceNone));
    effects.push_back(effectOf(SyncEffect::Kind::abortRequests));
}

// A failure still lets the run go on, but its finish is marked as not succeeded.
void SyncMachine::failureReported(std::uint64_t runId)
{
    if (runActive_ && runId == runId_)
        runFailed_ = true;
}

// A step end counts only when it matches the one step started last. A failure is taken whatever
// the step, as long as one is awaited.
bool SyncMachine::awaits(StepEnd::Kind kind) const
{
    if (!awaitedStep_)
        return false;
    switch (kind) {
    case StepEnd::Kind::strokePageHandled: return *awaitedStep_ == SyncStep::getUserStrokeData;
    case StepEnd::Kind::dataPointerMoved: return *awaitedStep_ == SyncStep::updateDataPointer;
    case StepEnd::Kind::fileDownloadsEnded: return *awaitedStep_ == SyncStep::fileListForDownload;
    case StepEnd::Kind::fileUploadsEnded: return *awaitedStep_ == SyncStep::fileListForUpload;
    case StepEnd::Kind::metadataUpdatesEnded: return *awaitedStep_ == SyncStep::updateMetadata;
    case StepEnd::Kind::strokeUploadEnded: return *awaitedStep_ == SyncStep::sendUserStrokeData;
    case StepEnd::Kind::strokeDownloadAbandoned: return *awaitedStep_ == SyncStep::getUserStrokeData;
    case StepEnd::Kind::failed: return true;
    }
    return false;
}

SyncMachine::Effects SyncMachine::stepEnded(std::uint64_t runId, const StepEnd& end, bool importRunning)
{
    // Also drops a second end for the same step, since awaitedStep_ was reset by the first.
    if (!runActive_ || runId != runId_ || !awaits(end.kind)) {
        platform::trace("synchronize: a step end of no waiting step is dropped");
        return {};
    }
    awaitedStep_.reset();
    switch (end.kind) {
    case StepEnd::Kind::failed: {
        // The chain ends here, and always with a stored state: "running" left behind would hold
        // every later run back.
        platform::trace("synchronize: the run ends after a failure");
        runActive_ = false;
        SyncEffect finish = effectOf(SyncEffect::Kind::finish);
        return {finish};
    }
    // The stroke download stops here, and the run goes on to the file steps but cannot finish as
    // succeeded.
    case StepEnd::Kind::strokeDownloadAbandoned:
        // The unreadable page stays on the server; the local strokes still go up.
        runFailed_ = true;
        synchronizePhase_ = Phase::downloadStrokeDataFinished;
        break;
    case StepEnd::Kind::strokePageHandled:
        // With no new pointer, the one from an earlier page is kept.
        if (end.nextDataPointer)
            userNextDataPointer_ = *end.nextDataPointer;
        isDownloadStrokeDataToDBFinished_ = !end.hasMore;
        // For example a page with hasMore moves the pointer and fetches again; the last page goes
        // to moveDataPointerToLast.
        synchronizePhase_ = end.hasMore ? Phase::downloadStrokeDataRemaining : Phase::moveDataPointerToLast;
        break;
    case StepEnd::Kind::dataPointerMoved:
        // After the last page's pointer move, the run leaves the download loop; otherwise it
        // fetches the next page.
        synchronizePhase_ =
            isDownloadStrokeDataToDBFinished_ ? Phase::downloadStrokeDataFinished : Phase::dataPointerChanged;
        break;
    case StepEnd::Kind::fileDownloadsEnded:
        synchronizePhase_ = Phase::downloadFileDataFinished;
        break;
    case StepEnd::Kind::fileUploadsEnded:
        synchronizePhase_ = Phase::uploadFileDataFinished;
        break;
    case StepEnd::Kind::metadataUpdatesEnded:
        synchronizePhase_ = Phase::updateFileMetadataFinished;
        break;
    case StepEnd::Kind::strokeUploadEnded:
        synchronizePhase_ = Phase::uploadStrokeDataFinished;
        break;
    }
    Effects effects;
    doSync(importRunning, effects);
    return effects;
}

// The import check is repeated before each phase: an import that starts mid-run cancels the run at
// its next step.
void SyncMachine::doSync(bool importRunning, Effects& effects)
{
    if (!runActive_)
        return;
    if (importRunning) {
        // Stopping silently would leave "running" stored and hold every later run back; the import
        // asks for a new run when it is done.
        platform::trace("* Tavo data processing ! Cancel synchronize ");
        endAsCancelled(effects);
        return;
    }
    // setUp is given once per run, before its first step.
    if (!isSetUpFinished_) {
        effects.push_back(effectOf(SyncEffect::Kind::setUp));
        isSetUpFinished_ = true;
    }
    runPhase(effects);
}

void SyncMachine::startStep(SyncStep step, Effects& effects, std::string dataPointer)
{
    awaitedStep_ = step;
    SyncEffect effect = effectOf(SyncEffect::Kind::startStep);
    effect.step = step;
    effect.dataPointer = std::move(dataPointer);
    effects.push_back(std::move(effect));
}

void SyncMachine::runPhase(Effects& effects)
{
    if (phaseHook_)
        phaseHook_(synchronizePhase_);
    switch (synchronizePhase_) {
    // The step effect comes before storeRunning, so the request is under way when the caller
    // stores "running".
    case Phase::start:
        // The first page request goes out before "running" is stored.
        startStep(SyncStep::getUserStrokeData, effects);
        effects.push_back(effectOf(SyncEffect::Kind::storeRunning));
        return;
    case Phase::downloadStrokeDataRemaining:
        startStep(SyncStep::updateDataPointer, effects, userNextDataPointer_);
        return;
    case Phase::dataPointerChanged:
        startStep(SyncStep::getUserStrokeData, effects);
        return;
    case Phase::moveDataPointerToLast:
        // With a pointer, it is moved once more before the file steps. With none, the phase is set
        // and run again in this same call without waiting, for example going straight on to
        // fileListForDownload.
        if (!userNextDataPointer_.empty()) {
            startStep(SyncStep::updateDataPointer, effects, userNextDataPointer_);
            return;
        }
        synchronizePhase_ =
            isDownloadStrokeDataToDBFinished_ ? Phase::downloadStrokeDataFinished : Phase::dataPointerChanged;
        runPhase(effects);
        return;
    case Phase::downloadStrokeDataFinished:
        startStep(SyncStep::fileListForDownload, effects);
        return;
    case Phase::downloadFileDataFinished:
        startStep(SyncStep::fileListForUpload, effects);
        return;
    case Phase::uploadFileDataFinished:
        startStep(SyncStep::updateMetadata, effects);
        return;
    case Phase::updateFileMetadataFinished:
        startStep(SyncStep::sendUserStrokeData, effects);
        return;
    // The run ends here with a finish that says whether any failure or abandoned download was
    // recorded.
    case Phase::uploadStrokeDataFinished: {
        runActive_ = false;
        SyncEffect finish = effectOf(SyncEffect::Kind::finish);
        finish.succeeded = !runFailed_;
        effects.push_back(finish);
        return;
    }
    }
}

} // namespace quorvel::sync
