/*
 * Runs the two ink-store requests of the stroke download: reading a page of strokes from the
 * user's handle address, and moving the server's read pointer. Each request goes through
 * services_.http with a callback that first drops out when the run is cancelled or this object is
 * gone, then lets acceptedOrEnded deal with unanswered requests and 401s before looking at the
 * status. A 200 page reply goes to parseUserDataFromInkServer: the reply is read and its elements
 * decoded on the page queue, and each element's strokes are converted on the stroke queue. The
 * final callback checks the next pointer, and saveStrokeArrayToDB stores the strokes before
 * strokePageHandled ends the step. Other outcomes end the step through strokeDownloadAbandoned or
 * stepFailed, and the pointer update ends with dataPointerMoved.
 */
#include "sync/StrokeDownload.h"

#include "platform/FormBody.h"
#include "platform/MainQueue.h"
#include "platform/ServiceConfiguration.h"
#include "platform/Trace.h"
#include "sync/DownloadedStroke.h"
#include "sync/StrokePageJson.h"
#include "sync/SyncHttp.h"
#include "sync/core/StrokePageWork.h"
#include "sync/core/UnauthorizedRule.h"

#include <utility>

namespace quorvel::sync {
namespace {

// Reports found on the queues reach the run on the main thread, where its reporter lives.
void reportFromQueue(const SyncRun& run, SyncError error)
{
    // The run and the error are captured by value, so the posted closure does not depend on the
    // queue's work that found the error.
    platform::postToMain([run, error] { run.report(error); });
}

// A request that could not be sent has been reported; its step ends there.
void notStarted(const SyncRun& run, const StrokeUploadContext& context, SyncHttp::Start start)
{
    // Only a start that neither went out nor was cancelled fails the step. A cancelled start ends
    // the step with no signal at all.
    if (!SyncHttp::started(start, context) && start != SyncHttp::Start::cancelled)
        run.stepFailed();
}

// The answers both requests share: false when the answer ended the step.
bool acceptedOrEnded(const SyncRun& run, const StrokeUploadContext& context, const SyncReply& reply,
                     const std::function<void()>& repeat)
{
    // An unanswered reply has no status to read, so the step fails at once.
    if (!SyncHttp::answered(reply, context)) {
        run.stepFailed();
        return false;
    }
    // A 401 goes to handleUnauthorized with repeat, which resends the same request, and with a
    // path that fails the step. The caller stops either way because the outcome now belongs to
    // that rule.
    if (*reply.status == 401) {
        handleUnauthorized(context, repeat, [run] { run.stepFailed(); });
        return false;
    }
    return true;
}

} // namespace

StrokeDownload::StrokeDownload(SyncStepServices services) : services_(services) {}

// With a base address B and a stored handle id of 42, this gives "B/42". When no handle is stored,
// it reports, fails the step itself and gives nothing, so callers only need to return.
std::optional<std::string> StrokeDownload::handleAddress(const SyncRun& run)
{
    const auto handle = store::getUserHandleDataFromDB();
    if (!handle) {
        platform::trace("userHandleData is nil... return");
        run.report(SyncError::googleLoginInfoNotFoundError);
        run.stepFailed();
        return std::nullopt;
    }
    return services_.configuration.inkStoreHandleURLString() + "/" + std::to_string(handle->handleId);
}

void StrokeDownload::getUserStrokeDataFromInkServer(const SyncRun& run)
{
    if (run.cancelled())
        return;
    platform::trace("======> Get User Stroke Data from InkServer");
    const auto address = handleAddress(run);
    if (!address)
        return;
    // The page is read from the handle address plus "/data". The reply is capped at
    // kMaxPageReplyBytes and asked for kJsonReadPadding spare bytes, so the JSON reader can read
    // the body where it lies instead of copying it.
    SyncHttp::Request request{"GET", QUrl(QString::fromStdString(*address + "/data")), "application/json; charset=utf-8", {}};
    request.maxReplyBytes = kMaxPageReplyBytes;
    request.replyPadding = kJsonReadPadding;
    const StrokeUploadContext context = run.context(RequestKind::getUserStrokeData);
    // The callback holds only a weak reference to alive_. An answer that arrives after this object
    // is destroyed finds it expired and never touches this.
    const std::weak_ptr<bool> alive = alive_;
    notStarted(run, context, services_.http.send(request, context, [this, alive, run, context](SyncReply reply) {
        if (run.cancelled() || alive.expired())
            return;
        // repeat re-enters the whole request, including the address lookup, and only while this
        // download still exists. It is what a 401 refresh resends.
        const auto repeat = [this, alive, run] {
            if (!alive.expired())
                getUserStrokeDataFromInkServer(run);
        };
        if (!acceptedOrEnded(run, context, reply, repeat))
            return;
        const int status = *reply.status;
        platform::trace("getUserStrokeDataFromInkServer() status:", status, "bytes:", reply.body.size());
        if (status == 404) {
            // Nothing (more) to read: the download ends as after a last page, and the pointer stays.
            run.strokePageHandled(false, std::nullopt);
            return;
        }
        if (status != 200) {
            run.report(SyncError::httpResponseError, status);
            run.stepFailed();
            return;
        }
        // The retry counter is told the request was accepted only on a 200, and before the body's
        // own error code is looked at.
        context.retryCount->accepted();
        if (reply.errorCode != 0) {
            // Cut short or past the cap: the page stays unread, the uploads still go.
            run.report(SyncError::nsError, reply.errorCode);
            run.strokeDownloadAbandoned();
            return;
        }
        // The body is moved rather than copied, so a large page is held only once.
        parseUserDataFromInkServer(run, std::move(reply.body));
    }));
}

void StrokeDownload::parseUserDataFromInkServer(const SyncRun& run, QByteArray receivedDataFromInkServer)
{
    // Read here and captured by value, so the stroke queue's jobs never consult the configuration.
    const std::string videoAddress = services_.configuration.videoServiceAddress();
    // The element's strokes, converted on the stroke queue; the page record goes once they are.
    const auto saveReceivedInkServerDataToLocalDB = [run, videoAddress](std::string noteInfo, InkServerData receivedData) {
        // Each job owns its element's page and note info. It stops at the first stroke it meets
        // after a cancel and keeps what it already collected. A stroke that gives no entry is
        // dropped, and only those whose conversion failed to decode are reported.
        return [run, videoAddress, noteInfo = std::move(noteInfo),
                page = std::move(receivedData.page)](std::vector<store::StrokeEntry>& collected) mutable {
            for (Stroke& stroke : page.strokes) {
                if (run.cancelled())
                    return;
                DownloadedStroke converted = makeDownloadedStroke(stroke, noteInfo, videoAddress);
                if (converted.entry)
                    collected.push_back(std::move(*converted.entry));
                else if (converted.decodingFailed)
                    reportFromQueue(run, SyncError::decodingError);
            }
        };
    };

    using Work = StrokePageWork<PageHead, store::StrokeEntry>;
    // The first function runs on the page queue, and each handOn passes one element's job on to
    // the stroke queue. The returned head and all strokes the jobs collected then go to the last
    // function; a head of none means the reply itself did not read.
    Work::start(
        services_.pageQueue, services_.strokeQueue,
        [run, body = std::move(receivedDataFromInkServer),
         saveReceivedInkServerDataToLocalDB](const Work::HandOn& handOn) mutable -> std::optional<PageHead> {
            std::string why;
            auto reply = readStrokePageReply(std::string_view(body.constData(), std::size_t(body.size())),
                                             readableLength(body), &why);
            // The raw reply is released as soon as it has been read, since the reader no longer
            // needs it.
            body = QByteArray();
            if (!reply) {
                platform::trace("InkServerReceivedData decoding error:", why);
                reportFromQueue(run, SyncError::decodingError);
                return std::nullopt;
            }
            platform::trace("stroke page: elements", reply->pageTexts.size(), "hasMore", reply->hasMore);
            for (std::optional<std::string>& text : reply->pageTexts) {
                // A cancel stops decoding further elements, but the head is still returned. The
                // last function then sees the cancel and does nothing.
                if (run.cancelled())
                    break;
                std::optional<InkServerData> page;
                if (text)
                    page = readInkServerPage(*text, text->capacity(), &why);
                else
                    why = "its data is not Base64";
                // Each decoded text is freed once its page has been read, so the texts are not all
                // held until the loop ends.
                text.reset();
                if (!page) {
                    platform::trace("InkServerData decoding error:", why);
                    reportFromQueue(run, SyncError::decodingError);
                    // A bad element is reported and skipped. The other elements, and the page's
                    // pointer and flag, still go ahead.
                    continue;
                }
                const std::string noteInfo = downloadedNoteInfo(page->page);
                handOn(saveReceivedInkServerDataToLocalDB(noteInfo, std::move(*page)));
            }
            return PageHead{reply->hasMore, std::move(reply->nextDataPointer)};
        },
        [run](std::optional<PageHead> head, std::vector<store::StrokeEntry> strokes) {
            if (run.cancelled())
                return;
            // A reply that did not read ends the download the same way a cut-short body does: the
            // page stays unread.
            if (!head) {
                run.strokeDownloadAbandoned();
                return;
            }
            // A next page that is no page, or one already read in this run, would loop for ever.
            if (head->hasMore && (head->nextDataPointer.empty() || !run.firstSightOfDataPointer(head->nextDataPointer))) {
                platform::trace("stroke page: the next-data pointer is empty or came back within one run; the run ends");
                run.report(SyncError::decodingError);
                run.stepFailed();
                return;
            }
            saveStrokeArrayToDB(run, std::move(*head), std::move(strokes));
        });
}

void StrokeDownload::saveStrokeArrayToDB(const SyncRun& run, PageHead head, std::vector<store::StrokeEntry> strokes)
{
    // A page with nothing to keep skips the database and ends the step at once, with the same flag
    // and pointer.
    if (strokes.empty()) {
        run.strokePageHandled(head.hasMore, std::move(head.nextDataPointer));
        return;
    }
    // The write's result is handled on the main thread, where the run is used. The step ends only
    // after the write, so the next pointer reaches the engine only for a page whose strokes were
    // committed.
    store::addDownloadedStrokesToDB(
        run.account(), std::move(strokes), [run, head = std::move(head)](store::NewStrokesResult result) mutable {
            platform::postToMain([run, head = std::move(head), result]() mutable {
                if (run.cancelled())
                    return;
                if (!result.committed) {
                    // The page stays unread on the server: the next run fetches it again.
                    run.report(SyncError::dataError, 0, std::string(text(SyncFailDataEnum::strokeDownloadFail)));
                    run.stepFailed();
                    return;
                }
                run.strokePageHandled(head.hasMore, std::move(head.nextDataPointer));
            });
        });
}

void StrokeDownload::updateUserDataReadPointUsingHandleAndDataPointer(const SyncRun& run, const std::string& dataPointer)
{
    if (run.cancelled())
        return;
    platform::trace("======> Update User Data Read Point");
    const auto address = handleAddress(run);
    if (!address)
        return;
    // The PUT goes to the handle address without "/data". The pointer is percent-encoded so that
    // characters such as '&' or '=' in it cannot split the form field.
    const SyncHttp::Request request{
        "PUT", QUrl(QString::fromStdString(*address)), "application/x-www-form-urlencoded",
        std::make_shared<const std::string>("dataPointer=" + platform::percentEncoded(dataPointer))};
    const StrokeUploadContext context = run.context(RequestKind::updateUserDataReadPoint);
    const std::weak_ptr<bool> alive = alive_;
    notStarted(run, context, services_.http.send(request, context, [this, alive, run, context, dataPointer](SyncReply reply) {
        if (run.cancelled() || alive.expired())
            return;
        // A resend after a 401 carries the same pointer.
        const auto repeat = [this, alive, run, dataPointer] {
            if (!alive.expired())
                updateUserDataReadPointUsingHandleAndDataPointer(run, dataPointer);
        };
        if (!acceptedOrEnded(run, context, reply, repeat))
            return;
        const int status = *reply.status;
        platform::trace("updateUserDataReadPoint status:", status);
        // Only a 200 moves on. Any other status, 404 included, fails the step, unlike the page
        // read, where a 404 means nothing is left.
        if (status != 200) {
            run.report(SyncError::httpResponseError, status);
            run.stepFailed();
            return;
        }
        context.retryCount->accepted();
        run.dataPointerMoved();
    }));
}

} // namespace quorvel::sync
