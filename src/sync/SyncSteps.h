#pragma once

#include "sync/SyncRun.h"
#include "sync/core/SendingList.h"

#include <string>
#include <vector>

namespace quorvel::sync {

// The work each phase of a run starts, one method per step. Every method is called on the main
// thread, returns once its work has started, and ends later through exactly one of the run's step
// ends (SyncRun::strokePageHandled … stepFailed), which the run queues for the engine; after a cancel
// it ends with none. Failures go to run.report (or a request context's report) first: a failure inside
// a group ends only that piece of work, and the group's end still carries the run on.
class SyncSteps {
public:
    virtual ~SyncSteps() = default;

    // Phases 0 and 2: the next stroke page. Ends with strokePageHandled once the page's strokes are
    // stored (or the ink store answered that nothing is left), else stepFailed.
    virtual void getUserStrokeDataFromInkServer(const SyncRun& run) = 0;
    // Phases 1 and 3 (a non-empty pointer): ends with dataPointerMoved, else stepFailed.
    virtual void updateUserDataReadPointUsingHandleAndDataPointer(const SyncRun& run, const std::string& dataPointer) = 0;
    // Phase 4 (download) ends with fileDownloadsEnded, phase 5 (upload) with fileUploadsEnded, once the
    // list's downloads or uploads have all ended; a failed list ends with stepFailed.
    virtual void getFileInformationListFromInkStorage(const SyncRun& run, FileListUse useFor) = 0;
    // Phase 7, only when run.audioFileInfoDict() is not empty: ends with metadataUpdatesEnded.
    virtual void parseInkStorageUploadFileInfoToInkStorageMIMETypeInfo(const SyncRun& run,
                                                                       const AudioFileInfoDict& audioFilesInfo) = 0;
    // Phase 8, only when there is something to send: the groups in order; ends with strokeUploadEnded
    // once every group has its final outcome.
    virtual void sendUserStrokeDataToInkServer(const SyncRun& run, std::vector<UploadGroup> groups) = 0;
};

} // namespace quorvel::sync
