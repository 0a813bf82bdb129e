#pragma once

#include "platform/SerialQueue.h"
#include "sync/AudioDownload.h"
#include "sync/StrokeDownload.h"
#include "sync/SyncRun.h"
#include "sync/SyncStepServices.h"
#include "sync/core/TaskGroup.h"

#include <string>

namespace quorvel::sync {

// The download half of a run: the stroke pages with the server's read pointer, and the recordings
// the file storage holds that the recording folder lacks. Main thread.
class DownloadSteps {
public:
    explicit DownloadSteps(SyncStepServices services);

    // See SyncSteps.
    void getUserStrokeDataFromInkServer(const SyncRun& run);
    void updateUserDataReadPointUsingHandleAndDataPointer(const SyncRun& run, const std::string& dataPointer);
    // One recording of the download list: its address, then its bytes into the recording folder. The
    // storage file list's scan calls it for each missing name; `membership` is left once it has ended.
    void getFileDownloadURLFromInkStorage(const SyncRun& run, const std::string& fileName,
                                          TaskGroup::Membership membership);

private:
    // Declared first, so that it goes last: the downloads' disk work still queued runs before it stops.
    platform::SerialQueue fileQueue_{"synchronize_audio_file_queue"};
    StrokeDownload strokes_;
    AudioDownload audio_;
};

} // namespace quorvel::sync
