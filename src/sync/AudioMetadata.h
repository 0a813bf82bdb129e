#pragma once

#include "sync/InkStorageRecords.h"
#include "sync/StrokeConversion.h"
#include "sync/core/StrokeUploadContext.h"
#include "sync/core/TaskGroup.h"

#include <functional>
#include <memory>

namespace quorvel::platform {
class SerialQueue;
class ServiceConfiguration;
class UserDefaults;
}

namespace quorvel::sync {

class RecordingDuration;
class SyncHttp;

// The metadata of the run's recordings: for each name of audioFileInfoDict, in order, its end time
// (from its name and running time, read on the audio worker) and its linked pages go to the file
// storage with PUT "/storage/v1/file/<name>/metadata". A name that is no plain file name of the
// folder, a recording without a running time and an end time beyond 64 bits are skipped. The step
// ends once, on the main thread, when every request has ended. The context carries the metadata's 401
// count, which only the run's reset clears. Main thread.
class AudioMetadata {
public:
    struct Services {
        SyncHttp& http;
        const platform::ServiceConfiguration& configuration;
        platform::SerialQueue& audioQueue;
        RecordingDuration* recordingDuration;  // called on audioQueue, outlives its work; none: no running times
        const platform::UserDefaults& defaults;  // the recording folder
    };

    AudioMetadata(Services services, StrokeUploadContext context);
    ~AudioMetadata();

    void parseInkStorageUploadFileInfoToInkStorageMIMETypeInfo(const AudioFileInfoDict& audioFilesInfo,
                                                               std::function<void()> stepEnded);
    void updateInkStorageFileMetaData(const InkStorageData::AudioFileMIMETypeData& audioFileData,
                                      TaskGroup::Membership membership);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace quorvel::sync
