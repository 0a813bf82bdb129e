#pragma once

#include "store/records/UserHandleData.h"
#include "sync/core/SendingList.h"
#include "sync/core/StrokeUploadContext.h"
#include "sync/core/TaskGroup.h"

#include <functional>
#include <memory>
#include <optional>

namespace quorvel::platform {
class SerialQueue;
class ServiceConfiguration;
class UserDefaults;
}

namespace quorvel::sync {

class SyncHttp;

// The stroke upload of one run. The engine calls sendUserStrokeDataToInkServer once per group, in
// order, each time with a new membership of its upload task group, and hangs the upload's completion
// on that group: it runs once every group has its final outcome. Bodies are made on the stroke queue
// one group ahead of the one request in flight. An accepted group (2xx, whatever the body) marks its
// own strokes synchronised for the run's account and leaves once that is stored; a refused one keeps
// its strokes for the next run and reports why. Main thread.
class StrokeUpload {
public:
    struct Services {
        SyncHttp& http;
        const platform::ServiceConfiguration& configuration;
        platform::SerialQueue& strokeQueue;  // "synchronize_Stroke_queue"
        const platform::UserDefaults& defaults;  // the pages' language, read on the stroke queue
        // The signed-in account's ink-store handle; the store's by default.
        std::function<std::optional<store::GoogleAccountUserHandleData>()> userHandle;
    };

    StrokeUpload(Services services, StrokeUploadContext context);

    void sendUserStrokeDataToInkServer(UploadGroup sendingJSONDataArray, TaskGroup::Membership membership);

private:
    struct State;
    std::shared_ptr<State> state_;
};

} // namespace quorvel::sync
