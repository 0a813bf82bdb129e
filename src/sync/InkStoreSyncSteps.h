#pragma once

#include "sync/AudioSteps.h"
#include "sync/DownloadSteps.h"
#include "sync/SyncStepServices.h"
#include "sync/SyncSteps.h"

#include <memory>

namespace quorvel::sync {

class StrokeUpload;

// The steps of a run against the maker's ink store and file storage: the downloads, the audio list,
// upload and metadata, and the stroke upload. Main thread.
class InkStoreSyncSteps final : public SyncSteps {
public:
    explicit InkStoreSyncSteps(SyncStepServices services);
    ~InkStoreSyncSteps() override;

    void getUserStrokeDataFromInkServer(const SyncRun& run) override;
    void updateUserDataReadPointUsingHandleAndDataPointer(const SyncRun& run, const std::string& dataPointer) override;
    void getFileInformationListFromInkStorage(const SyncRun& run, FileListUse useFor) override;
    void parseInkStorageUploadFileInfoToInkStorageMIMETypeInfo(const SyncRun& run,
                                                               const AudioFileInfoDict& audioFilesInfo) override;
    void sendUserStrokeDataToInkServer(const SyncRun& run, std::vector<UploadGroup> groups) override;

private:
    SyncStepServices services_;
    DownloadSteps downloads_;
    AudioSteps audio_;
    // The last run's stroke upload; its requests end through it, so it stays until the next one.
    std::unique_ptr<StrokeUpload> upload_;
};

} // namespace quorvel::sync
