#pragma once

#include "sync/SyncHttp.h"
#include "sync/SyncRun.h"
#include "sync/SyncStepServices.h"
#include "sync/core/TaskGroup.h"

#include <QUrl>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

namespace quorvel::sync {

// The recordings the file storage holds and the recording folder lacks: for each, its download address,
// then its bytes, streamed into a hidden temporary in the folder on the file queue and moved to the
// recording's own name only when whole, never over anything already there. Only names of the program's
// recording form are fetched. Each file leaves its membership exactly once, after its last disk work.
// Main thread.
class AudioDownload {
public:
    // fileQueue: the worker that writes the files.
    AudioDownload(SyncStepServices services, platform::SerialQueue& fileQueue);
    ~AudioDownload();

    void getFileDownloadURLFromInkStorage(const SyncRun& run, const std::string& fileName,
                                          TaskGroup::Membership membership);
    void downloadAudioDataFromInkStorage(const SyncRun& run, const std::string& fileName, const QUrl& downloadURL,
                                         TaskGroup::Membership membership);

    static constexpr std::chrono::milliseconds kDownloadLimit{std::chrono::seconds(120)};

private:
    struct FileDownload;
    void answered(const SyncRun& run, const std::string& fileName, TaskGroup::Membership membership, SyncReply reply);

    SyncStepServices services_;
    platform::SerialQueue& fileQueue_;
    std::uint64_t sweptRun_ = 0;  // the run whose step has cleared the folder of stale temporaries
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace quorvel::sync
