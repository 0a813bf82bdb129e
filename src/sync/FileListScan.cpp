/*
 * Reads the storage's file list one page at a time through a shared State. Each request's callback
 * holds only a weak reference and the scan number, so a reply is dropped if it arrives after the
 * scan object is gone or after a newer scan has started. Each page appends its names and follows
 * nextPageToken until no token comes back or a 404 arrives; then finish hands the names on.
 * Errors, a repeated token or a request that fails to send go to fail. end clears what was
 * gathered, so each scan starts again at the first page.
 */
#include "sync/FileListScan.h"

#include "platform/FormBody.h"
#include "platform/ServiceConfiguration.h"
#include "platform/Trace.h"
#include "sync/InkStorageRecords.h"
#include "sync/SyncHttp.h"
#include "sync/core/UnauthorizedRule.h"

#include <optional>
#include <unordered_set>

namespace quorvel::sync {

struct FileListScan::State : std::enable_shared_from_this<State> {
    explicit State(Services services) : services(services) {}

    void requestPage();
    void answered(const SyncReply& reply);
    void finish();  // the scan is complete: its names go on
    void fail();    // the scan stops short, reported
    void end();

    Services services;
    StrokeUploadContext context;
    FileListUse useFor = FileListUse::download;
    Complete complete;
    std::function<void()> failed;
    std::vector<std::string> inkStoreFileListArray;
    std::optional<std::string> inkStoreNextPageToken;
    std::unordered_set<std::string> tokensSeen;
    unsigned scan = 0;  // an answer of an earlier scan finds another number here and is dropped
};

FileListScan::FileListScan(Services services)
    : state_(std::make_shared<State>(services))
{
}

FileListScan::~FileListScan() = default;

void FileListScan::getFileInformationListFromInkStorage(FileListUse useFor, StrokeUploadContext context,
                                                        Complete complete, std::function<void()> failed)
{
    // Ending first drops an earlier scan's names and callbacks, and bumping scan makes that scan's
    // pending replies and retries stale.
    state_->end();
    ++state_->scan;
    state_->useFor = useFor;
    state_->context = std::move(context);
    state_->complete = std::move(complete);
    state_->failed = std::move(failed);
    state_->requestPage();
}

void FileListScan::State::requestPage()
{
    // When the context is cancelled, nothing is sent and neither callback runs here.
    if (context.cancelled())
        return;
    platform::trace("getFileInformationListFromInkStorage(useFor:)", text(useFor));
    std::string address = services.configuration.inkStorageFileURLString();
    if (inkStoreNextPageToken)
        address += "?nextPageToken=" + platform::percentEncoded(*inkStoreNextPageToken);
    const SyncHttp::Request request{"GET", QUrl::fromEncoded(QByteArray::fromStdString(address), QUrl::StrictMode),
                                    {}, nullptr};
    const auto started = services.http.send(request, context, [weak = weak_from_this(), scan = scan](SyncReply reply) {
        if (const auto self = weak.lock(); self && self->scan == scan)
            self->answered(reply);
    });
    if (!SyncHttp::started(started, context))
        fail();
}

void FileListScan::State::answered(const SyncReply& reply)
{
    if (!SyncHttp::answered(reply, context)) {
        fail();  // after a cancel without a step end
        return;
    }
    const int status = *reply.status;
    platform::trace("file list status:", status, "use:", text(useFor));
    if (status == 404) {
        // Nothing stored: every local recording is missing there, and nothing is to fetch.
        finish();
        return;
    }
    if (status == 401) {
        // At the limit the count's reason names the use that gave up.
        const std::weak_ptr<State> weak = weak_from_this();
        // The retry and give-up callbacks check the scan number too, so a retry belonging to a
        // replaced scan does nothing.
        handleUnauthorized(
            context,
            [weak, scan = scan] {
                if (const auto self = weak.lock(); self && self->scan == scan)
                    self->requestPage();
            },
            [weak, scan = scan] {
                if (const auto self = weak.lock(); self && self->scan == scan)
                    self->fail();
            });
        return;
    }
    if (status != 200) {
        context.report(SyncError::httpResponseError, status);
        fail();
        return;
    }
    context.retryCount->accepted();
    const auto page = decodeJson<InkStorageData::InkStorageFileListData>(
        std::string_view(reply.body.constData(), std::size_t(reply.body.size())));
    if (!page) {
        context.report(SyncError::decodingError);
        fail();
        return;
    }
    for (const auto& element : page->resultElements)
        inkStoreFileListArray.push_back(element.fileName);
    if (!page->nextPageToken) {
        finish();
        return;
    }
    // For example, if pages return the tokens A, B, A, the third A is already in the set, so the
    // scan fails instead of looping.
    if (!tokensSeen.insert(*page->nextPageToken).second) {
        platform::trace("file list: a page token came back within one scan; the scan ends");
        context.report(SyncError::decodingError);
        fail();
        return;
    }
    inkStoreNextPageToken = page->nextPageToken;
    requestPage();
}

void FileListScan::State::finish()
{
    // The names and the callback are moved out before end() clears the state, so done may start a
    // new scan without losing this scan's result.
    std::vector<std::string> names = std::move(inkStoreFileListArray);
    Complete done = std::move(complete);
    end();
    platform::trace("file list complete:", names.size(), "names");
    if (done)
        done(std::move(names));
}

void FileListScan::State::fail()
{
    std::function<void()> done = std::move(failed);
    end();
    // After a cancel, the failure callback is dropped instead of being called.
    if (done && !context.cancelled())
        done();
}

void FileListScan::State::end()
{
    // end keeps scan, context and useFor; only the gathered data and the callbacks are cleared.
    inkStoreFileListArray.clear();
    inkStoreNextPageToken.reset();
    tokensSeen.clear();
    complete = nullptr;
    failed = nullptr;
}

} // namespace quorvel::sync
