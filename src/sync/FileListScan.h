#pragma once

#include "sync/core/StrokeUploadContext.h"
#include "sync/core/SyncPhase.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::platform {
class ServiceConfiguration;
}

namespace quorvel::sync {

class SyncHttp;

// The file storage's list of the account's recordings, read page by page: GET "/storage/v1/file",
// then with "nextPageToken". A complete scan (its last page, or a 404: no file stored) hands every
// name it gathered to `complete` once, and the next scan starts afresh at the first page. A failure is
// reported and ends the scan with `failed`; so does a token the scan was already given, which would
// page forever. After a cancel a scan ends with neither. The context carries the list's 401 count,
// shared by both uses, and the reason of the use. Main thread.
class FileListScan {
public:
    struct Services {
        SyncHttp& http;
        const platform::ServiceConfiguration& configuration;
    };
    using Complete = std::function<void(std::vector<std::string> names)>;

    explicit FileListScan(Services services);
    ~FileListScan();

    void getFileInformationListFromInkStorage(FileListUse useFor, StrokeUploadContext context, Complete complete,
                                              std::function<void()> failed);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace quorvel::sync
