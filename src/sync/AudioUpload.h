#pragma once

#include "sync/StrokeConversion.h"
#include "sync/core/StrokeUploadContext.h"
#include "sync/core/TaskGroup.h"

#include <memory>
#include <string>

namespace quorvel::platform {
class SerialQueue;
class ServiceConfiguration;
class UserDefaults;
}

namespace quorvel::sync {

class SyncHttp;

// The upload of one local recording the file storage lacks: an upload address (POST
// "/storage/v1/file" with the name), then the file's bytes, streamed from disk with PUT to that
// address. The run's audioFileInfoDict keeps the name unless the bytes were refused, were no
// recording, or the file was empty (the file stays: the import may still be writing it). Each file
// leaves its place in the upload group once. The context carries the upload address's 401 count; the
// bytes get no refresh. Main thread; file checks on the audio worker.
class AudioUpload {
public:
    struct Services {
        SyncHttp& http;
        const platform::ServiceConfiguration& configuration;
        platform::SerialQueue& audioQueue;
        AudioFileInfoDict& audioFileInfoDict;  // the run's; outlives this object
        const platform::UserDefaults& defaults;  // the recording folder
    };

    AudioUpload(Services services, StrokeUploadContext context);
    ~AudioUpload();

    void createInkStorageUploadURL(const std::string& fileName, const std::string& mimeType,
                                   TaskGroup::Membership membership);
    void uploadAudioDataToInkStorage(const std::string& fileName, const std::string& uploadURLString,
                                     TaskGroup::Membership membership);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace quorvel::sync
