#pragma once

#include "sync/SyncRun.h"
#include "sync/SyncStepServices.h"
#include "sync/core/SyncPhase.h"

namespace quorvel::sync {

class DownloadSteps;

// The audio half of a run: the storage file list (handing missing recordings to the download and
// uploading the folder's own), and the recordings' metadata. Main thread.
class AudioSteps {
public:
    AudioSteps(SyncStepServices services, DownloadSteps& downloads);

    // See SyncSteps.
    void getFileInformationListFromInkStorage(const SyncRun& run, FileListUse useFor);
    void parseInkStorageUploadFileInfoToInkStorageMIMETypeInfo(const SyncRun& run,
                                                               const AudioFileInfoDict& audioFilesInfo);

private:
    SyncStepServices services_;
    DownloadSteps& downloads_;
};

} // namespace quorvel::sync
