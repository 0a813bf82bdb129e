#pragma once

#include "sync/StrokeConversion.h"
#include "sync/core/StrokeUploadContext.h"
#include "sync/core/SyncPhase.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quorvel::sync {

// The kinds of request that keep a 401 refresh count of their own through a run. The two uses of the
// storage file list share one count.
enum class RequestKind {
    getUserStrokeData,
    updateUserDataReadPoint,
    fileListForDownload,
    fileListForUpload,
    getFileDownloadURL,
    createInkStorageUploadURL,
    updateInkStorageMetaData,
    sendUserStrokeData,
};

// One synchronisation run as its steps see it: whose run it is, whether it was cancelled, where its
// failures go, each kind's request context, the recordings it handles, and the phase events that end
// its steps. Copies share everything. The account is the one signed in when the run started; a step
// uploads, stores and marks for it, whoever signs in meanwhile.
class SyncRun {
public:
    // How the run's step ends reach the engine: `post` queues each onto the main thread for the run
    // with this id. A test may hand in its own.
    using EndPoster = std::function<void(std::uint64_t runId, StepEnd end)>;

    // base: account, shared refresh, cancel flag, reporter (the engine's marks the run failed) and the
    // request registry that a cancel aborts. Every kind gets a fresh count.
    SyncRun(std::uint64_t id, StrokeUploadContext base, EndPoster post);

    std::uint64_t id() const;
    const std::string& account() const;
    bool cancelled() const;
    // Cancels every kind's requests: those under way are aborted, nothing of the run reports or ends after.
    void cancel() const;

    // The context for a request of this kind: the run's, with the kind's refresh count. Hand it to
    // SyncHttp::send and handleUnauthorized.
    StrokeUploadContext context(RequestKind kind) const;
    // A failure to the run's reporter; nothing after a cancel. Does not end the step.
    void report(SyncError error, std::int64_t code = 0, std::string reason = {}) const;

    // The recordings linked from the run's unsynchronised strokes (from the set-up), to which the audio
    // upload adds what it uploads; the metadata step reads them. Main thread only.
    AudioFileInfoDict& audioFileInfoDict() const;
    // False when the ink store has named this next-data pointer before in the run: following it again
    // would read the same pages for ever. Main thread only.
    bool firstSightOfDataPointer(const std::string& pointer) const;

    // The step ends. Each is queued for the engine; after a cancel none is delivered.
    void strokePageHandled(bool hasMore, std::optional<std::string> nextDataPointer) const;
    void dataPointerMoved() const;
    void fileDownloadsEnded() const;
    void fileUploadsEnded() const;
    void metadataUpdatesEnded() const;
    void strokeUploadEnded() const;
    // After the step's own report, when a stroke page cannot be read: the download ends, the run goes on.
    void strokeDownloadAbandoned() const;
    // After the step's own report, when the chain cannot go on (a page, pointer or file list failure).
    void stepFailed() const;

private:
    void end(StepEnd::Kind kind) const;
    void end(StepEnd stepEnd) const;

    struct Shared;
    std::shared_ptr<Shared> shared_;
};

} // namespace quorvel::sync
