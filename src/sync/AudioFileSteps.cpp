/*
 * Runs a sync run's audio steps: it lists the file storage, compares that list with the recording
 * folder, and then dispatches downloads or uploads for what is missing. It also hands the
 * upload-file information on to the metadata update. The storage list comes back on the main
 * thread, the folder comparison runs on the audio queue, and dispatch happens back on the main
 * thread. Each kind of work reports its end to the run, and a failed listing marks the run's step
 * as failed. The alive_ flag makes callbacks that outlive this object do nothing.
 */
#include "sync/AudioFileSteps.h"

#include "shell/ServiceConstants.h"
#include "sync/AudioFileLists.h"
#include "sync/AudioMetadata.h"
#include "sync/AudioUpload.h"
#include "sync/core/SyncEnums.h"
#include "sync/core/TransferDispatch.h"
#include "sync/core/WorkerHop.h"

namespace quorvel::sync {
// The upload and metadata helpers each get a request context of their own kind from the run; the
// upload also gets the run's audio file information.
AudioFileSteps::AudioFileSteps(Services services, SyncRun run)
    : services_(std::move(services))
    , run_(std::move(run))
    , scan_({services_.http, services_.configuration})
    , upload_(std::make_unique<AudioUpload>(
          AudioUpload::Services{services_.http, services_.configuration, services_.audioQueue,
                                run_.audioFileInfoDict(), services_.defaults},
          run_.context(RequestKind::createInkStorageUploadURL)))
    , metadata_(std::make_unique<AudioMetadata>(
          AudioMetadata::Services{services_.http, services_.configuration, services_.audioQueue,
                                  services_.recordingDuration, services_.defaults},
          run_.context(RequestKind::updateInkStorageMetaData)))
{
}

AudioFileSteps::~AudioFileSteps() = default;

void AudioFileSteps::getFileInformationListFromInkStorage(FileListUse useFor)
{
    // The listing's request kind follows its use, so download and upload listings are told apart
    // in the run's contexts.
    const RequestKind kind =
        useFor == FileListUse::download ? RequestKind::fileListForDownload : RequestKind::fileListForUpload;
    scan_.getFileInformationListFromInkStorage(
        useFor, run_.context(kind),
        [this, alive = std::weak_ptr<bool>(alive_), useFor](std::vector<std::string> names) {
            if (alive.expired())
                return;
            // The folder is looked at on the audio worker; the transfers start back on the main thread.
            runOnWorker<std::vector<std::string>>(
                services_.audioQueue,
                [useFor, names = std::move(names), &defaults = services_.defaults] {
                    return useFor == FileListUse::download ? getNotDownloadedFileFromInkServer(names, defaults)
                                                           : getNotUploadedFileFromLocal(names, defaults);
                },
                [this, alive, useFor](std::vector<std::string> missing) {
                    // After the worker hop, the run may have been cancelled or this object
                    // destroyed, so nothing is dispatched.
                    if (alive.expired() || run_.cancelled())
                        return;
                    if (useFor == FileListUse::download)
                        dispatchDownloads(missing);
                    else
                        dispatchUploads(missing);
                });
        },
        [run = run_] { run.stepFailed(); });
}

void AudioFileSteps::dispatchDownloads(const std::vector<std::string>& missing)
{
    // The download function from the services handles each name; the run is told once the
    // downloads have ended.
    dispatchTransfers(missing, services_.download, [run = run_] { run.fileDownloadsEnded(); });
}

void AudioFileSteps::dispatchUploads(const std::vector<std::string>& missing)
{
    // A recording that strokes link to keeps their pages; any other is uploaded without pages.
    for (const std::string& name : missing)
        run_.audioFileInfoDict().try_emplace(name);
    dispatchTransfers(
        missing,
        [&upload = *upload_](const std::string& name, TaskGroup::Membership membership) {
            // Every upload is created with the m4a MIME type, matching the ".m4a" files the folder
            // listing yields.
            upload.createInkStorageUploadURL(name, std::string(shell::rawValue(shell::MimeTypeEnum::m4a)), std::move(membership));
        },
        [run = run_] { run.fileUploadsEnded(); });
}

void AudioFileSteps::parseInkStorageUploadFileInfoToInkStorageMIMETypeInfo(const AudioFileInfoDict& audioFilesInfo)
{
    // The run is told that the metadata updates have ended through the completion handed to the
    // metadata helper.
    metadata_->parseInkStorageUploadFileInfoToInkStorageMIMETypeInfo(audioFilesInfo,
                                                                     [run = run_] { run.metadataUpdatesEnded(); });
}

} // namespace quorvel::sync
