#pragma once

#include "sync/core/SendingList.h"
#include "sync/core/StrokeUploadContext.h"
#include "sync/core/TaskGroup.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::platform {
class SerialQueue;
}

namespace quorvel::sync {

// The request body made for one group.
struct UploadGroupBody {
    std::shared_ptr<const std::string> json;  // the compact JSON array of its upload items
    std::vector<std::int64_t> dataNumbers;    // the strokes in it: what an accepted answer marks
};

// The groups of one run's stroke upload, sent one request at a time: a group's body is made on the
// build queue while the request before it is under way, never more than one ahead, so memory follows
// a group and not the backlog. Each group keeps its task-group membership until its final outcome.
// Used on the main thread; after a cancel nothing more is built or sent.
class StrokeUploadQueue : public std::enable_shared_from_this<StrokeUploadQueue> {
public:
    // On the build queue: the body, or none when the group has nothing to send (it reported why).
    using Build = std::function<std::optional<UploadGroupBody>(const UploadGroup& group)>;
    // On the main thread: sends the body to the address. Calls `finished` once the request has its
    // final outcome, which lets the next group go, and drops the membership once the group's work is
    // done (an accepted group only after its strokes are marked).
    using Send = std::function<void(const std::string& address, UploadGroupBody body,
                                    TaskGroup::Membership membership, std::function<void()> finished)>;

    static std::shared_ptr<StrokeUploadQueue> make(StrokeUploadContext context, platform::SerialQueue& buildQueue,
                                                   Build build, Send send);

    void add(UploadGroup group, std::string address, TaskGroup::Membership membership);

    std::size_t waitingCount() const { return waiting_.size(); }

private:
    struct Queued {
        UploadGroup group;
        std::string address;
        TaskGroup::Membership membership;
    };
    struct Built {
        std::string address;
        UploadGroupBody body;
        TaskGroup::Membership membership;
    };

    StrokeUploadQueue(StrokeUploadContext context, platform::SerialQueue& buildQueue, Build build, Send send);
    void pump();
    void startBuilding();
    void built(std::shared_ptr<Queued> queued, std::optional<UploadGroupBody> body);

    const StrokeUploadContext context_;
    platform::SerialQueue& buildQueue_;
    const Build build_;
    const Send send_;
    std::deque<Queued> waiting_;
    std::optional<Built> ready_;
    bool building_ = false;
    bool sending_ = false;
};

} // namespace quorvel::sync
