/*
 * Carries out the ink-store sync steps. It passes the download steps to a DownloadSteps and the
 * audio steps to an AudioSteps, both built from the same services. It runs the stroke upload
 * itself and ends it with a single callback on the run.
 */
#include "sync/InkStoreSyncSteps.h"

#include "sync/StrokeUpload.h"
#include "sync/core/TaskGroup.h"

namespace quorvel::sync {

InkStoreSyncSteps::InkStoreSyncSteps(SyncStepServices services)
    : services_(services), downloads_(services), audio_(services, downloads_)
{
}

InkStoreSyncSteps::~InkStoreSyncSteps() = default;

void InkStoreSyncSteps::getUserStrokeDataFromInkServer(const SyncRun& run)
{
    downloads_.getUserStrokeDataFromInkServer(run);
}

void InkStoreSyncSteps::updateUserDataReadPointUsingHandleAndDataPointer(const SyncRun& run,
                                                                         const std::string& dataPointer)
{
    downloads_.updateUserDataReadPointUsingHandleAndDataPointer(run, dataPointer);
}

void InkStoreSyncSteps::getFileInformationListFromInkStorage(const SyncRun& run, FileListUse useFor)
{
    audio_.getFileInformationListFromInkStorage(run, useFor);
}

void InkStoreSyncSteps::parseInkStorageUploadFileInfoToInkStorageMIMETypeInfo(const SyncRun& run,
                                                                              const AudioFileInfoDict& audioFilesInfo)
{
    audio_.parseInkStorageUploadFileInfoToInkStorageMIMETypeInfo(run, audioFilesInfo);
}

void InkStoreSyncSteps::sendUserStrokeDataToInkServer(const SyncRun& run, std::vector<UploadGroup> groups)
{
    // Assigning here destroys the previous run's upload.
    upload_ = std::make_unique<StrokeUpload>(
        StrokeUpload::Services{services_.http, services_.configuration, services_.strokeQueue, services_.defaults, {}},
        run.context(RequestKind::sendUserStrokeData));
    // Each group is given its own enter() of the group, and notify is set only after every group
    // has been entered.
    const auto strokeUploadDispatchGroup = TaskGroup::make();
    for (auto& group : groups)
        upload_->sendUserStrokeDataToInkServer(std::move(group), strokeUploadDispatchGroup->enter());
    // [run] copies the SyncRun into the callback, so the callback does not depend on the caller's
    // reference outliving this call.
    strokeUploadDispatchGroup->notify([run] { run.strokeUploadEnded(); });
}

} // namespace quorvel::sync
