#pragma once

#include "platform/SerialQueue.h"
#include "sync/SyncRun.h"
#include "sync/SyncStepServices.h"
#include "sync/core/SyncPhase.h"

#include <memory>

namespace quorvel::sync {

class AudioFileSteps;
class DownloadSteps;

// The audio half of a run: the storage file list (handing missing recordings to the download and
// uploading the folder's own), and the recordings' metadata. Main thread; file checks and running
// times on its audio worker.
class AudioSteps {
public:
    AudioSteps(SyncStepServices services, DownloadSteps& downloads);
    ~AudioSteps();

    // See SyncSteps.
    void getFileInformationListFromInkStorage(const SyncRun& run, FileListUse useFor);
    void parseInkStorageUploadFileInfoToInkStorageMIMETypeInfo(const SyncRun& run,
                                                               const AudioFileInfoDict& audioFilesInfo);

private:
    AudioFileSteps& stepsOf(const SyncRun& run);

    SyncStepServices services_;
    DownloadSteps& downloads_;
    platform::SerialQueue audioQueue_{"synchronize_audio_queue"};
    // The last run's steps; their requests end through them, so they stay until the next run.
    std::unique_ptr<AudioFileSteps> steps_;
    std::uint64_t stepsRun_ = 0;
};

} // namespace quorvel::sync
