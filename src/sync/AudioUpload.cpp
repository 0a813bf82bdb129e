/*
 * Uploads one recording in two requests. requestAddress POSTs the name and MIME type, and
 * addressAnswered decodes the returned address. sendBytes checks that address and opens the file
 * on audioQueue, bytesReady streams the file with PUT, and bytesAnswered reads the result. Each
 * step takes the membership and either passes it on or leaves it, and every callback reaches State
 * only through a weak pointer. forget removes the name from the run's audioFileInfoDict, so later
 * steps reading that dictionary skip it.
 */
#include "sync/AudioUpload.h"

#include "platform/FormBody.h"
#include "platform/ServiceConfiguration.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/ServiceConstants.h"
#include "shell/Settings.h"
#include "sync/InkStorageRecords.h"
#include "sync/SyncHttp.h"
#include "sync/core/RecordingUploadFile.h"
#include "sync/core/SyncEnums.h"
#include "sync/core/UnauthorizedRule.h"
#include "sync/core/WorkerHop.h"

namespace quorvel::sync {
namespace {

using Membership = TaskGroup::Membership;

} // namespace

struct AudioUpload::State : std::enable_shared_from_this<State> {
    State(Services services, StrokeUploadContext context) : services(services), context(std::move(context)) {}

    void requestAddress(const std::string& name, const std::string& mimeType, Membership membership);
    void addressAnswered(const std::string& name, const std::string& mimeType, Membership membership,
                         const SyncReply& reply);
    void sendBytes(const std::string& name, const std::string& address, Membership membership);
    void bytesReady(const std::string& name, const QUrl& url, Membership membership, const RecordingUploadFile& file);
    void bytesAnswered(const std::string& name, Membership membership, const SyncReply& reply);
    void forget(const std::string& name) { services.audioFileInfoDict.erase(name); }

    Services services;
    const StrokeUploadContext context;
};

AudioUpload::AudioUpload(Services services, StrokeUploadContext context)
    : state_(std::make_shared<State>(services, std::move(context)))
{
}

AudioUpload::~AudioUpload() = default;

void AudioUpload::createInkStorageUploadURL(const std::string& fileName, const std::string& mimeType,
                                            Membership membership)
{
    state_->requestAddress(fileName, mimeType, std::move(membership));
}

// Starts at the byte upload when an upload address is already known, skipping the POST.
void AudioUpload::uploadAudioDataToInkStorage(const std::string& fileName, const std::string& uploadURLString,
                                              Membership membership)
{
    state_->sendBytes(fileName, uploadURLString, std::move(membership));
}

void AudioUpload::State::requestAddress(const std::string& name, const std::string& mimeType, Membership membership)
{
    // Checked on the first call and again when a 401 retry comes back through here.
    if (context.cancelled())
        return membership.leave();
    platform::trace("createInkStorageUploadURL(fileName:mimeType:)", name);
    // The name is encoded as any form value; the fixed MIME type goes as it is written.
    auto body = std::make_shared<const std::string>("fileName=" + platform::percentEncoded(name) +
                                                    "&mimeType=" + mimeType);
    const SyncHttp::Request request{
        "POST", QUrl(QString::fromStdString(services.configuration.inkStorageFileURLString())),
        "application/x-www-form-urlencoded", std::move(body)};
    const auto started = services.http.send(
        request, context, [weak = weak_from_this(), name, mimeType, membership](SyncReply reply) mutable {
            if (const auto self = weak.lock())
                self->addressAnswered(name, mimeType, std::move(membership), reply);
        });
    if (!SyncHttp::started(started, context))
        membership.leave();
}

void AudioUpload::State::addressAnswered(const std::string& name, const std::string& mimeType, Membership membership,
                                         const SyncReply& reply)
{
    if (!SyncHttp::answered(reply, context))
        return membership.leave();
    const int status = *reply.status;
    platform::trace("upload address status:", status, name);
    // The name is not forgotten, so it stays in audioFileInfoDict.
    if (status == 409)  // stored already: its metadata is still written
        return membership.leave();
    if (status == 401) {
        const std::weak_ptr<State> weak = weak_from_this();
        handleUnauthorized(
            context,
            [weak, name, mimeType, membership] {
                if (const auto self = weak.lock())
                    self->requestAddress(name, mimeType, membership);
            },
            [membership]() mutable { membership.leave(); });
        return;
    }
    if (status != 200) {
        context.report(SyncError::httpResponseError, status);
        return membership.leave();
    }
    // Only a 200 of the address request marks the retry count accepted; the byte upload never
    // touches it.
    context.retryCount->accepted();
    const auto location = decodeJson<InkStorageData::InkStorageFileUploadURLData>(
        std::string_view(reply.body.constData(), std::size_t(reply.body.size())));
    // An address that cannot be decoded is reported, but the name stays in the dictionary.
    if (!location) {
        context.report(SyncError::decodingError);
        return membership.leave();
    }
    sendBytes(name, location->requestUri, std::move(membership));
}

void AudioUpload::State::sendBytes(const std::string& name, const std::string& address, Membership membership)
{
    if (context.cancelled())
        return membership.leave();
    platform::trace("uploadAudioDataToInkStorage(fileName:uploadURLString:)", name);
    const QUrl url = QUrl::fromEncoded(QByteArray::fromStdString(address), QUrl::StrictMode);
    // The address comes from the server's reply and is checked before any bytes are sent. A
    // refused address is reported as decodingError, and the name is kept.
    if (!services.http.isTransferAddress(url)) {
        platform::trace("upload address is not an https address; not sent:", name);
        context.report(SyncError::decodingError);
        return membership.leave();
    }
    // A missing folder or missing authorization forgets the name, so the dictionary no longer
    // lists a file that was not uploaded.
    const auto folder = shell::tavoPenDataDestination(services.defaults);
    if (!folder) {
        platform::trace("tavoDataURL is nil... return");
        forget(name);
        return membership.leave();
    }
    if (!services.http.authorization()) {
        context.report(SyncError::googleLoginInfoNotFoundError);
        forget(name);
        return membership.leave();
    }
    // Opening and checking the file run on audioQueue, with the folder and name copied into the
    // work; the result comes back to bytesReady.
    runOnWorker<RecordingUploadFile>(
        services.audioQueue, [folder = *folder, name] { return openRecordingForUpload(folder, name); },
        [weak = weak_from_this(), name, url, membership](RecordingUploadFile file) {
            if (const auto self = weak.lock())
                self->bytesReady(name, url, membership, file);
        });
}

void AudioUpload::State::bytesReady(const std::string& name, const QUrl& url, Membership membership,
                                    const RecordingUploadFile& file)
{
    if (context.cancelled())
        return membership.leave();
    using Check = RecordingUploadFile::Check;
    // notARegularFile and empty forget the name, while cannotOpen keeps it for a later run.
    switch (file.check) {
    case Check::notARegularFile:
        platform::trace("not a recording file, not uploaded:", name);
        forget(name);
        return membership.leave();
    case Check::empty:
        platform::trace("empty recording, not uploaded:", name);
        forget(name);
        return membership.leave();
    case Check::cannotOpen:
        platform::trace("recording cannot be opened, not uploaded:", name);
        return membership.leave();
    case Check::ready:
        break;
    }
    platform::trace("uploading", name, "bytes:", file.length);
    // The content type is always m4a, whatever the name's extension.
    const std::string_view contentType = shell::rawValue(shell::MimeTypeEnum::m4a);
    // The opened file and its length go into the request rather than its bytes.
    const SyncHttp::FileUpload upload{url, QByteArray(contentType.data(), qsizetype(contentType.size())), file.file,
                                      file.length};
    const auto started = services.http.put(upload, context, [weak = weak_from_this(), name, membership](SyncReply reply) {
        if (const auto self = weak.lock())
            self->bytesAnswered(name, membership, reply);
    });
    if (SyncHttp::started(started, context))
        return;
    // If the PUT never starts, the name is forgotten unless the run was cancelled, in which case
    // it is kept.
    if (!context.cancelled())
        forget(name);
    membership.leave();
}

void AudioUpload::State::bytesAnswered(const std::string& name, Membership membership, const SyncReply& reply)
{
    // Unlike the address step, a reply that is not accepted forgets the name, except on
    // cancellation.
    if (!SyncHttp::answered(reply, context)) {
        if (!context.cancelled())
            forget(name);
        return membership.leave();
    }
    const int status = *reply.status;
    platform::trace("upload status:", status, name);
    if (status != 200) {
        forget(name);
        // 409: stored already, nothing to say. Anything else, 401 too, failed: the bytes get no refresh.
        if (status != 409)
            context.report(SyncError::httpResponseError, status);
    }
    membership.leave();
}

} // namespace quorvel::sync
