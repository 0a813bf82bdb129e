#pragma once

#include "sync/FileListScan.h"
#include "sync/SyncRun.h"
#include "sync/core/TaskGroup.h"

#include <functional>
#include <memory>
#include <string>

namespace quorvel::platform {
class SerialQueue;
class ServiceConfiguration;
class UserDefaults;
}

namespace quorvel::sync {

class AudioMetadata;
class AudioUpload;
class RecordingDuration;
class SyncHttp;

// The audio steps of one run: the download step and the upload step (each a scan of the file
// storage's list, then one transfer per missing recording, all at once) and the metadata step. Each
// step ends once, through the run's step end, when its last file has ended, whatever became of the
// single files; a scan that fails has reported and ends its step as failed. Main thread.
class AudioFileSteps {
public:
    struct Services {
        SyncHttp& http;
        const platform::ServiceConfiguration& configuration;
        platform::SerialQueue& audioQueue;       // the folder's listing, file checks and running times
        RecordingDuration* recordingDuration;    // outlives audioQueue's work; none: no running times
        const platform::UserDefaults& defaults;  // the recording folder, read on audioQueue
        // The audio download of one missing recording; it leaves the place once the file has ended.
        std::function<void(const std::string& fileName, TaskGroup::Membership)> download;
    };

    AudioFileSteps(Services services, SyncRun run);
    ~AudioFileSteps();

    // Download: the storage's names without a local file go to the audio download. Upload: the
    // folder's recordings the storage lacks join the run's audioFileInfoDict (with no pages unless
    // they have some) and are uploaded.
    void getFileInformationListFromInkStorage(FileListUse useFor);
    // The metadata of every recording of the dictionary.
    void parseInkStorageUploadFileInfoToInkStorageMIMETypeInfo(const AudioFileInfoDict& audioFilesInfo);

    AudioUpload& upload() { return *upload_; }
    AudioMetadata& metadata() { return *metadata_; }

private:
    // The storage's names missing in the folder, or the folder's recordings missing in the storage.
    void dispatchDownloads(const std::vector<std::string>& missing);
    void dispatchUploads(const std::vector<std::string>& missing);

    Services services_;
    const SyncRun run_;  // keeps the run's dictionary alive for the upload
    FileListScan scan_;
    std::unique_ptr<AudioUpload> upload_;
    std::unique_ptr<AudioMetadata> metadata_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace quorvel::sync
