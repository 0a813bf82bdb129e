/*
 * Keeps one run's state behind a shared pointer, so every copy of a SyncRun sees the same id, base
 * context, end poster, per-kind retry counters, recording dictionary and set of seen data
 * pointers. Steps take a per-kind context from context() and report failures through the base
 * context. They finish by calling one of the step-end methods, and each of these passes into
 * end(StepEnd), which posts the event with the run's id.
 */
#include "sync/SyncRun.h"

#include <array>
#include <unordered_set>

namespace quorvel::sync {
namespace {

// The count of RequestKind members, taken from the last enumerator: 8 for the kinds shown.
// counters is indexed by each kind's value.
constexpr std::size_t kKinds = static_cast<std::size_t>(RequestKind::sendUserStrokeData) + 1;

// Returned in RequestKind order. The upload file-list counter is constructed from the download
// list's counter instead of from a reason. The metadata counter is the only one given
// clearedByAcceptedAnswer false.
std::array<std::shared_ptr<RetryCounter>, kKinds> freshCounters()
{
    auto counter = [](SyncFailDataEnum reason, bool clearedByAcceptedAnswer = true) {
        return std::make_shared<RetryCounter>(reason, clearedByAcceptedAnswer);
    };
    const auto fileList = counter(SyncFailDataEnum::audioFileDownloadFail);
    return {
        counter(SyncFailDataEnum::strokeDownloadFail),
        counter(SyncFailDataEnum::dataPointerUpdateFail),
        fileList,
        std::make_shared<RetryCounter>(SyncFailDataEnum::audioFileUploadFail, *fileList),
        counter(SyncFailDataEnum::audioFileDownloadFail),
        counter(SyncFailDataEnum::audioFileUploadFail),
        counter(SyncFailDataEnum::metadataUpdateFail, false),
        counter(SyncFailDataEnum::strokeUploadFail),
    };
}

} // namespace

struct SyncRun::Shared {
    std::uint64_t id = 0;
    StrokeUploadContext base;
    EndPoster post;
    std::array<std::shared_ptr<RetryCounter>, kKinds> counters = freshCounters();
    AudioFileInfoDict audioFileInfoDict;
    std::unordered_set<std::string> dataPointersSeen;
};

SyncRun::SyncRun(std::uint64_t id, StrokeUploadContext base, EndPoster post)
    : shared_(std::make_shared<Shared>())
{
    shared_->id = id;
    shared_->base = std::move(base);
    shared_->post = std::move(post);
}

std::uint64_t SyncRun::id() const
{
    return shared_->id;
}

const std::string& SyncRun::account() const
{
    return shared_->base.account;
}

bool SyncRun::cancelled() const
{
    return shared_->base.cancelled();
}

void SyncRun::cancel() const
{
    shared_->base.cancel();
}

StrokeUploadContext SyncRun::context(RequestKind kind) const
{
    // Indexing by the kind's value gives every context made for one kind the same counter object,
    // so its count lasts through the whole run.
    return shared_->base.withRetryCount(shared_->counters[static_cast<std::size_t>(kind)]);
}

void SyncRun::report(SyncError error, std::int64_t code, std::string reason) const
{
    shared_->base.report(error, code, std::move(reason));
}

AudioFileInfoDict& SyncRun::audioFileInfoDict() const
{
    return shared_->audioFileInfoDict;
}

bool SyncRun::firstSightOfDataPointer(const std::string& pointer) const
{
    // insert().second is true only when the pointer was not yet in the set, so a repeated pointer
    // returns false.
    return shared_->dataPointersSeen.insert(pointer).second;
}

void SyncRun::strokePageHandled(bool hasMore, std::optional<std::string> nextDataPointer) const
{
    end({.kind = StepEnd::Kind::strokePageHandled, .hasMore = hasMore, .nextDataPointer = std::move(nextDataPointer)});
}

void SyncRun::dataPointerMoved() const
{
    end(StepEnd::Kind::dataPointerMoved);
}

void SyncRun::fileDownloadsEnded() const
{
    end(StepEnd::Kind::fileDownloadsEnded);
}

void SyncRun::fileUploadsEnded() const
{
    end(StepEnd::Kind::fileUploadsEnded);
}

void SyncRun::metadataUpdatesEnded() const
{
    end(StepEnd::Kind::metadataUpdatesEnded);
}

void SyncRun::strokeUploadEnded() const
{
    end(StepEnd::Kind::strokeUploadEnded);
}

void SyncRun::strokeDownloadAbandoned() const
{
    end(StepEnd::Kind::strokeDownloadAbandoned);
}

void SyncRun::stepFailed() const
{
    end(StepEnd::Kind::failed);
}

void SyncRun::end(StepEnd::Kind kind) const
{
    StepEnd stepEnd;
    stepEnd.kind = kind;
    end(std::move(stepEnd));
}

void SyncRun::end(StepEnd stepEnd) const
{
    // Checked when each end is called: after a cancel, or with an empty poster, the end is
    // dropped. An end called before the cancel has already been handed on.
    if (cancelled() || !shared_->post)
        return;
    shared_->post(shared_->id, std::move(stepEnd));
}

} // namespace quorvel::sync
