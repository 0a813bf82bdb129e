/*
 * Sends groups of strokes to the ink store and marks them synchronized once the server takes them.
 * sendUserStrokeDataToInkServer checks the stored handle and the HTTP authorization, builds the
 * handle's data address and adds the group to a StrokeUploadQueue. That queue builds each body
 * with makeStrokeUploadBody and calls back with an address, a body, a membership and a finished
 * function, which together become an Attempt. State, shared by the queue callback and every reply
 * closure, posts the Attempt; its answer then marks the strokes, resends after a 401 through
 * handleUnauthorized, or ends the attempt. The request slot is freed before the strokes are
 * marked, so the next group can go while this one still holds its membership.
 */
#include "sync/StrokeUpload.h"

#include "platform/MainQueue.h"
#include "platform/ServiceConfiguration.h"
#include "platform/Trace.h"
#include "store/DBFunctionForQuorvel.h"
#include "sync/StrokeUploadBody.h"
#include "sync/SyncHttp.h"
#include "sync/core/StrokeUploadQueue.h"
#include "sync/core/UnauthorizedRule.h"

#include <QUrl>

#include <utility>

namespace quorvel::sync {
namespace {

constexpr const char* kSender = "sendUserStrokeDataToInkServer(sendingJSONDataArray:)";

std::string strokeUploadFail()
{
    return std::string(text(SyncFailDataEnum::strokeUploadFail));
}

// One group's request, from its first attempt to its final outcome, resends included.
struct Attempt {
    QUrl url;
    UploadGroupBody body;
    TaskGroup::Membership membership;
    std::function<void()> requestEnded;  // lets the next group's request go; called once

    // std::exchange clears requestEnded before calling it, so a second call does nothing. end
    // releases both the request slot and the membership, while accepted releases only the slot and
    // leaves the membership to the marking.
    void endRequest()
    {
        if (auto ended = std::exchange(requestEnded, nullptr))
            ended();
    }
    // The group is over without marking anything.
    void end()
    {
        endRequest();
        membership.leave();
    }
};

} // namespace

// Reply callbacks keep State alive through shared_from_this. The queue's callback holds State only
// weakly, so State owning the queue forms no cycle.
struct StrokeUpload::State : std::enable_shared_from_this<State> {
    State(Services services, StrokeUploadContext context)
        : services(std::move(services)), context(std::move(context))
    {
    }

    void post(const std::shared_ptr<Attempt>& attempt);
    void answered(const std::shared_ptr<Attempt>& attempt, const SyncReply& reply);
    void accepted(const std::shared_ptr<Attempt>& attempt);

    Services services;
    const StrokeUploadContext context;
    std::shared_ptr<StrokeUploadQueue> queue;
};

StrokeUpload::StrokeUpload(Services services, StrokeUploadContext context)
    : state_(std::make_shared<State>(std::move(services), std::move(context)))
{
    // Without an injected lookup, the handle is read from the database.
    if (!state_->services.userHandle)
        state_->services.userHandle = &store::getUserHandleDataFromDB;
    const StrokeUploadContext& run = state_->context;
    const std::weak_ptr<State> weak = state_;
    state_->queue = StrokeUploadQueue::make(
        run, state_->services.strokeQueue,
        [run, &defaults = state_->services.defaults](const UploadGroup& group) {
            return makeStrokeUploadBody(group, run, defaults);
        },
        [weak](const std::string& address, UploadGroupBody body, TaskGroup::Membership membership,
               std::function<void()> finished) {
            // When State is gone by the time a body is ready, the attempt ends at once, so neither
            // the request slot nor the group is left waiting.
            auto attempt = std::make_shared<Attempt>(Attempt{QUrl(QString::fromStdString(address)), std::move(body),
                                                             std::move(membership), std::move(finished)});
            if (const auto state = weak.lock())
                state->post(attempt);
            else
                attempt->end();
        });
}

void StrokeUpload::sendUserStrokeDataToInkServer(UploadGroup sendingJSONDataArray, TaskGroup::Membership membership)
{
    const StrokeUploadContext& run = state_->context;
    if (run.cancelled())
        return;
    platform::trace("======> Send User Stroke Data to InkServer");
    const auto handle = state_->services.userHandle();
    // Here a missing handle or authorization is only reported; there is no step to fail.
    if (!handle) {
        platform::trace(kSender, "userHandleData is nil... return");
        run.report(SyncError::googleLoginInfoNotFoundError);
        return;
    }
    const std::string address =
        state_->services.configuration.inkStoreHandleURLString() + "/" + std::to_string(handle->handleId) + "/data";
    if (!state_->services.http.authorization()) {
        platform::trace(kSender, "userGoogleAccount Data is nil... retrun");
        run.report(SyncError::googleLoginInfoNotFoundError);
        return;
    }
    state_->queue->add(std::move(sendingJSONDataArray), address, std::move(membership));
}

void StrokeUpload::State::post(const std::shared_ptr<Attempt>& attempt)
{
    // The request takes the same json the Attempt holds, so a resend after a 401 posts the same
    // body.
    const SyncHttp::Request request{"POST", attempt->url, "application/json; charset=utf-8", attempt->body.json};
    const auto start = services.http.send(request, context, [self = shared_from_this(), attempt](SyncReply reply) {
        self->answered(attempt, reply);
    });
    // A request that did not start ends the attempt without marking anything.
    if (!SyncHttp::started(start, context))
        attempt->end();
}

void StrokeUpload::State::answered(const std::shared_ptr<Attempt>& attempt, const SyncReply& reply)
{
    if (!SyncHttp::answered(reply, context)) {
        attempt->end();
        return;
    }
    const int status = *reply.status;
    platform::trace(kSender, "httpResponse status code:", status);
    // Any 2xx status counts as accepted, not only 200.
    if (status >= 200 && status < 300) {
        accepted(attempt);
        return;
    }
    if (status == 401) {
        platform::trace(kSender, "should token refresh");
        // This is only traced; handleUnauthorized decides whether a resend happens.
        if (context.retryCount->isAtLimit())
            platform::trace(kSender, "exceeded retry Count... return");
        // The request slot and the membership stay taken until the resend ends.
        handleUnauthorized(
            context, [self = shared_from_this(), attempt] { self->post(attempt); }, [attempt] { attempt->end(); });
        return;
    }
    // Any other status is reported and ends the attempt, so its strokes stay unmarked.
    platform::trace(kSender, "undefined statusCode:", status);
    context.report(SyncError::httpResponseError, status);
    attempt->end();
}

void StrokeUpload::State::accepted(const std::shared_ptr<Attempt>& attempt)
{
    platform::trace("Successfully send userStrokeData");
    context.retryCount->accepted();
    // The next group's request may go as soon as this answer is in, before the marking finishes.
    attempt->endRequest();
    // The group leaves once its strokes are marked, so the run's end never comes before its marks.
    store::markStrokesSynchronized(context.account, attempt->body.dataNumbers,
                                   [run = context, membership = attempt->membership](bool committed) {
                                       platform::postToMain([run, membership, committed]() mutable {
                                           // A failed mark is reported, but the membership still
                                           // leaves, so the group never holds up the run's end.
                                           if (!committed)
                                               run.report(SyncError::dataError, 0, strokeUploadFail());
                                           membership.leave();
                                       });
                                   });
    // The body is no longer needed once the strokes are on their way to being marked.
    attempt->body.json.reset();
    // The Attempt gives up its own membership, so only the copy held by the marking callback still
    // stands for the group.
    attempt->membership = {};
}

} // namespace quorvel::sync
