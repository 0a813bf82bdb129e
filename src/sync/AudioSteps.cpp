#include "sync/AudioSteps.h"

// Stand-ins until the audio list, upload and metadata are built: the storage lists nothing, so
// nothing is downloaded or uploaded, and the metadata is done at once.
namespace quorvel::sync {

AudioSteps::AudioSteps(SyncStepServices services, DownloadSteps& downloads)
    : services_(services), downloads_(downloads)
{
}

void AudioSteps::getFileInformationListFromInkStorage(const SyncRun& run, FileListUse useFor)
{
    if (useFor == FileListUse::download)
        run.fileDownloadsEnded();
    else
        run.fileUploadsEnded();
}

void AudioSteps::parseInkStorageUploadFileInfoToInkStorageMIMETypeInfo(const SyncRun& run, const AudioFileInfoDict&)
{
    run.metadataUpdatesEnded();
}

} // namespace quorvel::sync
