/*
 * Fetches recordings from the file storage in two requests: a GET for the file's short-lived
 * download address, then a streamed download of its bytes. The address reply is decoded on the
 * file queue and handed back to the main thread, and a 401 goes through the unauthorized rule and
 * starts the address request again. Each byte stream is driven by a FileDownload, which refuses
 * the body on a bad head, writes pieces into an AudioFileSink, pauses the network while the disk
 * lags, and checks the finished reply before the sink files the recording. The shared alive_ flag
 * lets callbacks that outlive this object do nothing.
 */
#include "sync/AudioDownload.h"

#include "platform/FormBody.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/ServiceConfiguration.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/Settings.h"
#include "sync/InkStorageRecords.h"
#include "sync/SyncHttp.h"
#include "sync/core/AudioFileSink.h"
#include "sync/core/RecordingFileName.h"
#include "sync/core/UnauthorizedRule.h"

#include <filesystem>
#include <utility>

namespace quorvel::sync {
namespace {

// 1 << 30 is 1,073,741,824 bytes; it is used whenever the configuration's maxAudioFileBytes() is
// 0.
constexpr std::uint64_t kDefaultMaxAudioFileBytes = std::uint64_t(1) << 30;

// The detail text sent with the dataError reports for a file that is too large or could not be
// stored.
std::string audioFileDownloadFail()
{
    return std::string(text(SyncFailDataEnum::audioFileDownloadFail));
}

} // namespace

// One file's download from its first byte to its last disk work; its membership is left after that.
struct AudioDownload::FileDownload : std::enable_shared_from_this<FileDownload> {
    // The context is built from this->run, the member, because the run parameter has already been
    // moved into it by then.
    FileDownload(SyncRun run, std::string name, std::filesystem::path target, std::uint64_t maxBytes,
                 TaskGroup::Membership membership, platform::SerialQueue& queue)
        : run(std::move(run)), context(this->run.context(RequestKind::getFileDownloadURL)), name(std::move(name)),
          target(std::move(target)), maxBytes(maxBytes), membership(std::move(membership)), queue(queue)
    {
    }

    // The status comes first: no byte is kept unless it is 200 and the announced length fits.
    bool head(int status, std::optional<qint64> announced)
    {
        // Returning false keeps the body from being stored: no sink is opened, so piece() stops
        // the stream at once.
        if (run.cancelled() || status != 200)
            return false;
        // A missing length passes, and the sink's own limit then applies; with the default limit,
        // an announced 1,073,741,825 bytes is refused here and later reported as too large.
        if (announced && (*announced < 0 || std::uint64_t(*announced) > maxBytes)) {
            platform::trace("audio file beyond the limit:", name, "announced bytes:", *announced);
            tooLarge = true;
            return false;
        }
        // Kept so that end() can compare the bytes written against the announced length.
        length = announced;
        // The sink is opened only for an accepted head; its outcome callback holds this
        // FileDownload alive until filed() runs.
        sink = AudioFileSink::open(
            queue, target, maxBytes, [run = run] { return run.cancelled(); },
            [self = shared_from_this()](AudioFileSink::Outcome outcome) { self->filed(outcome); });
        return true;
    }

    SyncHttp::Take piece(QByteArray bytes)
    {
        // No sink means the head was refused, so nothing more is read.
        if (!sink || run.cancelled())
            return SyncHttp::Take::stop;
        // The sink refuses a write that would take the file past maxBytes; end() then reports the
        // file as too large.
        if (!sink->write(bytes.toStdString())) {
            platform::trace("audio file beyond the limit:", name, "bytes:", sink->writtenBytes());
            tooLarge = true;
            return SyncHttp::Take::stop;
        }
        // Below the sink's high mark of unwritten bytes, the network keeps delivering.
        if (sink->pendingBytes() < AudioFileSink::kHighMark)
            return SyncHttp::Take::more;
        // The disk is behind: the network waits until the queue has caught up.
        sink->resumeWhenDrained([weak = std::weak_ptr(stream)] {
            platform::postToMain([weak] {
                if (const auto paused = weak.lock())
                    paused->resume();
            });
        });
        return SyncHttp::Take::pause;
    }

    void end(const SyncReply& reply)
    {
        // The stream is released first on every path, so a pending resume finds nothing.
        stream.reset();
        // The checks run from the most local cause outward, and each failure gives the file up
        // through settle(); only a whole, matching reply reaches finish().
        if (run.cancelled())
            return settle();
        if (tooLarge) {
            context.report(SyncError::dataError, 0, audioFileDownloadFail());
            return settle();
        }
        // No status means the transport failed before any answer, so its error code is what gets
        // reported.
        if (!reply.status) {
            context.report(SyncError::nsError, reply.errorCode);
            return settle();
        }
        platform::trace("audio file download:", name, "status:", *reply.status);
        if (*reply.status != 200) {
            // A redirect is not followed: it fails like any other status.
            context.report(SyncError::httpResponseError, *reply.status);
            return settle();
        }
        if (reply.errorCode != 0) {
            context.report(SyncError::nsError, reply.errorCode);
            return settle();
        }
        // A shorter body than announced, say 4,096 bytes written of 5,000, is reported as an
        // unknown transport error and the temporary is abandoned.
        if (!sink || (length && sink->writtenBytes() != std::uint64_t(*length))) {
            platform::trace("audio file cut short:", name, "bytes:", sink ? sink->writtenBytes() : 0);
            context.report(SyncError::nsError, kUnknownTransportErrorCode);
            return settle();
        }
        // The file's outcome arrives later in filed(), which leaves the membership.
        sink->finish();
    }

    // Gives the file up: the membership is left once its temporary is gone.
    void settle()
    {
        // With a sink, abandoning it reaches filed() with abandoned, and that leaves the
        // membership; without one, it is left here.
        if (sink)
            sink->abandon();
        else
            membership.leave();
    }

    void filed(AudioFileSink::Outcome outcome)
    {
        // An existing file at the name counts as a failure like any other, because nothing is
        // written over it.
        switch (outcome) {
        case AudioFileSink::Outcome::written:
            platform::trace("audio file downloaded:", name, "bytes:", sink->writtenBytes());
            break;
        case AudioFileSink::Outcome::exists:
        case AudioFileSink::Outcome::failed:
            platform::trace("audio file not stored:", name);
            context.report(SyncError::dataError, 0, audioFileDownloadFail());
            break;
        // An abandoned file was either cancelled or already reported by end(), so nothing more is
        // said.
        case AudioFileSink::Outcome::abandoned:
            break;
        }
        membership.leave();
    }

    const SyncRun run;
    const StrokeUploadContext context;
    const std::string name;
    const std::filesystem::path target;
    const std::uint64_t maxBytes;
    TaskGroup::Membership membership;
    platform::SerialQueue& queue;
    std::shared_ptr<AudioFileSink> sink;
    // Owned until the download ends: a reply that finished during a pause no longer holds it.
    std::shared_ptr<SyncHttp::Stream> stream;
    std::optional<qint64> length;
    bool tooLarge = false;
};

AudioDownload::AudioDownload(SyncStepServices services, platform::SerialQueue& fileQueue)
    : services_(services), fileQueue_(fileQueue)
{
}

AudioDownload::~AudioDownload() = default;

void AudioDownload::getFileDownloadURLFromInkStorage(const SyncRun& run, const std::string& fileName,
                                                     TaskGroup::Membership membership)
{
    if (run.cancelled())
        return membership.leave();
    // Only the program's own recording names become a path in the recording folder.
    if (!isRecordingFileName(fileName)) {
        platform::trace("not a recording name, not downloaded:", fileName);
        return membership.leave();
    }
    // The stale-temporary sweep is done once for each run id, on the first address request of that
    // run.
    if (sweptRun_ != run.id()) {
        sweptRun_ = run.id();
        if (const auto folder = shell::tavoPenDataDestination(services_.defaults))
            removeStaleAudioParts(fileQueue_, *folder);
    }
    const QUrl address(QString::fromStdString(services_.configuration.inkStorageFileURLString() + "/"
                                              + platform::percentEncoded(fileName)));
    const StrokeUploadContext context = run.context(RequestKind::getFileDownloadURL);
    // The weak copy expires when this AudioDownload is destroyed, so late replies return without
    // touching it.
    const std::weak_ptr<bool> alive = alive_;
    // The membership is moved into a shared_ptr so the copyable reply callback can carry it; if
    // the send never starts, it is left through the same pointer.
    auto shared = std::make_shared<TaskGroup::Membership>(std::move(membership));
    const auto started = services_.http.send(SyncHttp::Request{"GET", address, {}, {}}, context,
                                             [this, alive, run, fileName, shared](SyncReply reply) {
                                                 if (alive.expired())
                                                     return;
                                                 answered(run, fileName, std::move(*shared), std::move(reply));
                                             });
    if (!SyncHttp::started(started, context))
        shared->leave();
}

void AudioDownload::answered(const SyncRun& run, const std::string& fileName, TaskGroup::Membership membership,
                             SyncReply reply)
{
    const StrokeUploadContext context = run.context(RequestKind::getFileDownloadURL);
    if (!SyncHttp::answered(reply, context))
        return membership.leave();
    const int status = *reply.status;
    platform::trace("download address of", fileName, "status:", status);
    // A 404 is not an error: the file is left alone without a report.
    if (status == 404)
        return membership.leave();  // not in the storage (any more)
    if (status == 401) {
        auto shared = std::make_shared<TaskGroup::Membership>(std::move(membership));
        const std::weak_ptr<bool> alive = alive_;
        handleUnauthorized(
            context,
            [this, alive, run, fileName, shared] {
                if (!alive.expired())
                    getFileDownloadURLFromInkStorage(run, fileName, std::move(*shared));
            },
            [shared] { shared->leave(); });
        return;
    }
    if (status != 200) {
        context.report(SyncError::httpResponseError, status);
        return membership.leave();
    }
    // Only a 200 marks the context's retry count as accepted.
    context.retryCount->accepted();
    if (reply.errorCode != 0) {
        context.report(SyncError::nsError, reply.errorCode);
        return membership.leave();
    }
    // Decoded off the main thread, like every reply body.
    const std::weak_ptr<bool> alive = alive_;
    // The membership and body are moved through both hops, which is why the lambdas are mutable.
    fileQueue_.post([this, alive, run, fileName, membership = std::move(membership), body = std::move(reply.body)]() mutable {
        std::string why;
        auto location = decodeJson<InkStorageData::InkStorageFileUploadURLData>(
            std::string_view(body.constData(), std::size_t(body.size())), &why);
        platform::postToMain([this, alive, run, fileName, membership = std::move(membership), location = std::move(location),
                              why = std::move(why)]() mutable {
            // The object may have been destroyed or the run cancelled while the body was being
            // decoded.
            if (alive.expired() || run.cancelled())
                return membership.leave();
            if (!location) {
                platform::trace("InkStorageFileUploadURLData decoding error:", why);
                run.report(SyncError::decodingError);
                return membership.leave();
            }
            // Strict parsing, together with isTransferAddress, keeps any address the HTTP layer
            // would not accept for a transfer from being downloaded.
            const QUrl url(QString::fromStdString(location->requestUri), QUrl::StrictMode);
            if (!services_.http.isTransferAddress(url)) {
                platform::trace("the download address of", fileName, "is not an https address");
                run.report(SyncError::decodingError);
                return membership.leave();
            }
            // The expiry time is only traced; nothing here checks it.
            platform::trace("download address of", fileName, "expires at", location->expiredAt);
            downloadAudioDataFromInkStorage(run, fileName, url, std::move(membership));
        });
    });
}

void AudioDownload::downloadAudioDataFromInkStorage(const SyncRun& run, const std::string& fileName,
                                                    const QUrl& downloadURL, TaskGroup::Membership membership)
{
    // The name is checked again because this public entry can be called with any name, and it
    // becomes a path in the folder.
    if (run.cancelled() || !isRecordingFileName(fileName))
        return membership.leave();
    const auto folder = shell::tavoPenDataDestination(services_.defaults);
    if (!folder) {
        platform::trace("tavoDataURL is nil... return");
        return membership.leave();
    }
    const StrokeUploadContext context = run.context(RequestKind::getFileDownloadURL);
    // The download needs the stored login authorization; without it, the file is reported as a
    // login failure.
    if (!services_.http.authorization()) {
        platform::trace("userGoogleAccount Data is nil... return");
        context.report(SyncError::googleLoginInfoNotFoundError);
        return membership.leave();
    }
    // A configured limit of 0 falls back to the 1 GiB default.
    const std::uint64_t configured = services_.configuration.maxAudioFileBytes();
    auto file = std::make_shared<FileDownload>(run, fileName, *folder / fileName,
                                               configured ? configured : kDefaultMaxAudioFileBytes,
                                               std::move(membership), fileQueue_);
    // The stream is filled by download() and kept on the FileDownload so that piece() can pause
    // and resume it.
    std::shared_ptr<SyncHttp::Stream> stream;
    const auto started = services_.http.download(
        downloadURL, kDownloadLimit, context,
        SyncHttp::StreamHandlers{
            [file](int status, std::optional<qint64> length) { return file->head(status, length); },
            [file](QByteArray piece) { return file->piece(std::move(piece)); },
            [file](SyncReply reply) { file->end(reply); }},
        &stream);
    file->stream = stream;
    // A download that never started opened no sink, so the membership is left directly.
    if (!SyncHttp::started(started, context))
        file->membership.leave();
}

} // namespace quorvel::sync
