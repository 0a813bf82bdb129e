/*
 * Sends a run's upload groups one at a time on the main thread. add() queues a group in waiting_
 * and pumps. pump() sends the ready body once no request is under way, then starts the next build.
 * startBuilding() moves the front group onto the build queue, and built() brings the result back
 * to the main thread as ready_. waiting_, building_, ready_ and sending_ are touched only on the
 * main thread, and at most one group is built or ready at any time.
 */
#include "sync/core/StrokeUploadQueue.h"

#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/Trace.h"

namespace quorvel::sync {

std::shared_ptr<StrokeUploadQueue> StrokeUploadQueue::make(StrokeUploadContext context, platform::SerialQueue& buildQueue,
                                                           Build build, Send send)
{
    return std::shared_ptr<StrokeUploadQueue>(
        new StrokeUploadQueue(std::move(context), buildQueue, std::move(build), std::move(send)));
}

StrokeUploadQueue::StrokeUploadQueue(StrokeUploadContext context, platform::SerialQueue& buildQueue, Build build,
                                     Send send)
    : context_(std::move(context)), buildQueue_(buildQueue), build_(std::move(build)), send_(std::move(send))
{
}

void StrokeUploadQueue::add(UploadGroup group, std::string address, TaskGroup::Membership membership)
{
    // After a cancel the group is dropped at once, and its membership leaves the task group with
    // it.
    if (context_.cancelled())
        return;
    waiting_.push_back({std::move(group), std::move(address), std::move(membership)});
    pump();
}

void StrokeUploadQueue::pump()
{
    if (context_.cancelled()) {
        // Their memberships go with them.
        waiting_.clear();
        ready_.reset();
        return;
    }
    // Sending first frees ready_, so the build of the next group can start in the same pump while
    // this request is under way.
    if (!sending_ && ready_) {
        Built next = std::move(*ready_);
        ready_.reset();
        sending_ = true;
        // Always a turn later, so that a send that ends at once does not re-enter this pump.
        auto finished = [self = shared_from_this()] {
            platform::postToMain([self] {
                self->sending_ = false;
                self->pump();
            });
        };
        send_(next.address, std::move(next.body), std::move(next.membership), std::move(finished));
    }
    // Building starts only when nothing is being built and nothing is waiting to be sent: with two
    // groups added, the second is built while the first is sent, and a third stays in waiting_.
    if (!building_ && !ready_ && !waiting_.empty())
        startBuilding();
}

void StrokeUploadQueue::startBuilding()
{
    auto queued = std::make_shared<Queued>(std::move(waiting_.front()));
    waiting_.pop_front();
    building_ = true;
    // The build is skipped once the run is cancelled, but the result is still posted, so built()
    // clears building_ and the group's membership is released.
    const bool posted = buildQueue_.post([self = shared_from_this(), queued] {
        std::optional<UploadGroupBody> body;
        if (!self->context_.cancelled())
            body = self->build_(queued->group);
        platform::postToMain([self, queued, body = std::move(body)]() mutable { self->built(queued, std::move(body)); });
    });
    // If the post is refused, no build will ever finish. Every waiting group is dropped, so its
    // membership leaves, and building_ is cleared.
    if (!posted) {
        platform::trace("stroke upload: the build queue has stopped; no more groups are sent");
        building_ = false;
        waiting_.clear();
    }
}

void StrokeUploadQueue::built(std::shared_ptr<Queued> queued, std::optional<UploadGroupBody> body)
{
    building_ = false;
    // A body that arrives after a cancel is discarded, like a missing one.
    if (body && !context_.cancelled())
        ready_ = Built{std::move(queued->address), std::move(*body), std::move(queued->membership)};
    // Without a body the group is over: its membership goes with `queued`.
    queued.reset();
    pump();
}

} // namespace quorvel::sync
