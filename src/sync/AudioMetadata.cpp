/*
 * Sends each recording's end time and linked pages to the file storage, one PUT per name.
 * parseInkStorageUploadFileInfoToInkStorageMIMETypeInfo enters a group membership per name and
 * hands the running-time read to audioQueue. The result comes back to State::measured, which
 * derives the end time and passes the record to send, whose reply goes to answered. Every callback
 * reaches State only through a weak pointer, so a callback arriving after the AudioMetadata is
 * gone finds no State and stops there. The membership travels through every step, and each path
 * either leaves it or hands it on.
 */
#include "sync/AudioMetadata.h"

#include "platform/FormBody.h"
#include "platform/LeafName.h"
#include "platform/ServiceConfiguration.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/Settings.h"
#include "sync/AudioMetadataBody.h"
#include "sync/SyncHttp.h"
#include "sync/core/RecordingDuration.h"
#include "sync/core/UnauthorizedRule.h"
#include "sync/core/WorkerHop.h"

namespace quorvel::sync {
namespace {

using Membership = TaskGroup::Membership;
using Metadata = InkStorageData::AudioFileMIMETypeData;

} // namespace

// Holds what every request needs; it is shared so that queued work and replies can reach it
// through weak_from_this.
struct AudioMetadata::State : std::enable_shared_from_this<State> {
    State(Services services, StrokeUploadContext context) : services(services), context(std::move(context)) {}

    void measured(const std::string& name, const std::set<std::string>& pages, std::optional<std::int64_t> duration,
                  Membership membership);
    void send(const Metadata& metadata, Membership membership);
    void answered(const Metadata& metadata, Membership membership, const SyncReply& reply);

    Services services;
    const StrokeUploadContext context;
};

AudioMetadata::AudioMetadata(Services services, StrokeUploadContext context)
    : state_(std::make_shared<State>(services, std::move(context)))
{
}

AudioMetadata::~AudioMetadata() = default;

void AudioMetadata::parseInkStorageUploadFileInfoToInkStorageMIMETypeInfo(const AudioFileInfoDict& audioFilesInfo,
                                                                          std::function<void()> stepEnded)
{
    const auto group = TaskGroup::make();
    const auto folder = shell::tavoPenDataDestination(state_->services.defaults);
    // Without a recording folder no name is read, but stepEnded still goes to the group, so the
    // step ends through the same path as a normal run.
    if (!folder) {
        platform::trace("tavoDataURL is nil... no metadata");
        group->notify(std::move(stepEnded));
        return;
    }
    for (const auto& [name, pages] : audioFilesInfo) {
        // A cancelled run stops entering new names; memberships already handed out still end
        // through their own callbacks.
        if (state_->context.cancelled())
            break;
        // A name from a stroke's link may be anything: only a plain name of the folder is read.
        if (!platform::isSafeLeafName(name)) {
            platform::trace("not a recording file name, no metadata:", name);
            continue;
        }
        const std::filesystem::path path = *folder / name;
        // The membership is entered while the reply lambda is built, on the main thread and before
        // notify below, so the group already counts this name when the step end is handed over.
        runOnWorker<std::optional<std::int64_t>>(
            state_->services.audioQueue,
            [duration = state_->services.recordingDuration, path] {
                // Without a RecordingDuration every name gets no running time and is skipped later
                // in measured.
                return duration ? duration->durationMicroseconds(path) : std::nullopt;
            },
            [weak = std::weak_ptr<State>(state_), name, pages, membership = group->enter()](
                std::optional<std::int64_t> duration) {
                if (const auto self = weak.lock())
                    self->measured(name, pages, duration, membership);
            });
    }
    group->notify(std::move(stepEnded));
}

void AudioMetadata::updateInkStorageFileMetaData(const Metadata& audioFileData, Membership membership)
{
    // Sends an already prepared record straight away, without reading the folder or a running
    // time; the caller's membership is left when the request ends.
    state_->send(audioFileData, std::move(membership));
}

void AudioMetadata::State::measured(const std::string& name, const std::set<std::string>& pages,
                                    std::optional<std::int64_t> duration, Membership membership)
{
    // The run may have been cancelled while the worker read the file.
    if (context.cancelled())
        return membership.leave();
    // A running time of 0 or less, or an end outside 64 bits, gives no end time and the name is
    // skipped.
    const auto endTime = duration ? recordingEndTime(name, *duration) : std::nullopt;
    if (!endTime) {
        platform::trace("no running time or end time, no metadata:", name);
        return membership.leave();
    }
    // The pages come from a set, so the vector is sorted and has no duplicates.
    send(Metadata{name, *endTime, std::vector<std::string>(pages.begin(), pages.end())}, std::move(membership));
}

void AudioMetadata::State::send(const Metadata& metadata, Membership membership)
{
    // Checked again here because a 401 retry re-enters send after its refresh.
    if (context.cancelled())
        return membership.leave();
    platform::trace("updateInkStorageFileMetaData(audioFileData:)", metadata.fileName, "endTime:", metadata.endTime,
                    "pages:", metadata.pages.size());
    // Only the file name is percent-encoded; the storage address is joined in as configured.
    const std::string address = services.configuration.inkStorageFileURLString() + "/" +
                                platform::percentEncoded(metadata.fileName) + "/metadata";
    // Pages go back into a set for audioMetadataBody, which writes them in that order.
    auto body = audioMetadataBody(metadata.endTime, std::set<std::string>(metadata.pages.begin(), metadata.pages.end()));
    if (!body)
        platform::trace("metadata body cannot be written; sent without one:", metadata.fileName);
    const SyncHttp::Request request{"PUT", QUrl::fromEncoded(QByteArray::fromStdString(address), QUrl::StrictMode),
                                    "application/json; charset=utf-8",
                                    body ? std::make_shared<const std::string>(std::move(*body)) : nullptr};
    const auto started = services.http.send(request, context, [weak = weak_from_this(), metadata, membership](SyncReply reply) {
        if (const auto self = weak.lock())
            self->answered(metadata, membership, reply);
    });
    // When SyncHttp::started says the reply callback will not run, the name ends here instead.
    if (!SyncHttp::started(started, context))
        membership.leave();
}

void AudioMetadata::State::answered(const Metadata& metadata, Membership membership, const SyncReply& reply)
{
    // *reply.status below relies on answered having accepted the reply; any other reply ends the
    // name.
    if (!SyncHttp::answered(reply, context))
        return membership.leave();
    const int status = *reply.status;
    platform::trace("metadata status:", status, metadata.fileName);
    if (status == 401) {
        const std::weak_ptr<State> weak = weak_from_this();
        // The membership is captured both by the retry, which resends the same record through
        // send, and by the path that gives up and leaves it.
        handleUnauthorized(
            context,
            [weak, metadata, membership] {
                if (const auto self = weak.lock())
                    self->send(metadata, membership);
            },
            [membership]() mutable { membership.leave(); });
        return;
    }
    // 200: written; 404: the storage holds no such file. A 200 leaves the 401 count as it is.
    if (status != 200 && status != 404)
        context.report(SyncError::httpResponseError, status);
    membership.leave();
}

} // namespace quorvel::sync
