/*
 * Runs firmware downloads, each a QNetworkReply keyed in `downloads_` to its Download record. The
 * body's pieces are written as they arrive into an exclusive temporary file, created at the first
 * piece once status, length, name and folder pass. On finish, the record leaves the map and is
 * judged. Only a complete 200 answer of the expected size goes to `land`, which publishes the file
 * on the serial queue and reports back on the main thread. Queued work holds `alive_` weakly, so
 * results arriving after destruction are dropped. Every alert is posted through showAlert rather
 * than shown inside a handler.
 */
#include "recorder/panel/FirmwareDownloads.h"

#include "platform/FileDescriptor.h"
#include "platform/MainQueue.h"
#include "platform/Trace.h"
#include "recorder/panel/FirmwareNames.h"
#include "shell/window/Alerts.h"
#include "shell/Localization.h"
#include "platform/NetworkReplies.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <cerrno>
#include <cstring>


namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::recorder {
namespace {
// Used as Qt's transfer timeout, which ends the reply after 60 s with no data moving, not after 60
// s in total.
constexpr int kDownloadTimeoutMs = 60'000;
// What the answer may hold unread: bounds what a download keeps in memory, whatever the file's size.
constexpr qint64 kReadBufferBytes = 256 * 1024;
constexpr const char* kSuccess = "Dialog_Taveo_FWUpdate_Success";
constexpr const char* kFailed = "Dialog_Taveo_FWUpdate_Failed";
} // namespace

FirmwareDownloads::FirmwareDownloads(QNetworkAccessManager& network, shell::Alerts& alerts)
    : network_(network), alerts_(alerts), alive_(std::make_shared<FirmwareDownloads*>(this))
{
}

// `alive_` is reset first so land results still queued are dropped. Each reply is disconnected
// before abort, so the finished signal that abort raises cannot call back into this object.
FirmwareDownloads::~FirmwareDownloads()
{
    alive_.reset();
    for (auto& [reply, download] : downloads_) {
        QObject::disconnect(reply, nullptr, nullptr, nullptr);
        reply->abort();
        reply->deleteLater();
    }
    downloads_.clear();  // their temporary files go with them
}

void FirmwareDownloads::downloadTavoFirmware(const QUrl& url, const fs::path& root, std::int64_t size)
{
    // Bounds are checked before any request goes out. A size of 0 or 64 MiB + 1 is refused with
    // the failure alert.
    if (size < 1 || size > maxFirmwareBytes) {
        trace("downloadTavoFirmware: refused size", size);
        showAlert(kFailed);
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(kDownloadTimeoutMs);
    // Redirects are followed only within the same origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    QNetworkReply* reply = network_.get(request);
    auto download = std::make_unique<Download>();
    download->root = root;
    download->size = size;
    // The record lives behind a unique_ptr, so its address stays the same after the pointer moves
    // into the map, and the body callback can keep `&held`.
    Download& held = *download;
    // The body goes to the file as it arrives and stops past `size`: memory holds a piece at a time.
    held.body = platform::BoundedReplyBody::follow(*reply, size, [this, reply, &held](const QByteArray& piece) {
        return take(*reply, held, piece);
    });
    reply->setReadBufferSize(kReadBufferBytes);
    downloads_.emplace(reply, std::move(download));
    // `this` is the connection's context, so the handler is dropped along with this object.
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finished(*reply); });
}

// The file is made lazily at the first piece, when headers are known. A false return always leaves
// a reason in `refusal`; `written` counts only bytes that reached the file.
bool FirmwareDownloads::take(QNetworkReply& reply, Download& download, const QByteArray& piece)
{
    if (!download.file && !prepareFile(reply, download))
        return false;
    const std::string_view bytes(piece.constData(), static_cast<std::size_t>(piece.size()));
    if (!platform::writeAll(download.file->descriptor(), bytes)) {
        download.refusal = std::string("cannot write: ") + std::strerror(errno);
        return false;
    }
    download.written += piece.size();
    return true;
}

// At the first piece of the body, once the answer's status and headers are known.
bool FirmwareDownloads::prepareFile(QNetworkReply& reply, Download& download)
{
    // The checks run in order and the first failure wins. For example, a 200 answer announcing
    // 1000 bytes when 1024 were expected is refused on length.
    const auto status = platform::httpStatus(reply);
    const QVariant announced = reply.header(QNetworkRequest::ContentLengthHeader);
    const auto name = firmwareFileName(reply.rawHeader("Content-Disposition"), reply.url());
    std::error_code error;
    if (status != 200)
        download.refusal = "status " + std::to_string(status.value_or(0));
    else if (!announced.isValid() || announced.toLongLong() != download.size)
        download.refusal = "announced length is not " + std::to_string(download.size);
    else if (!name)
        download.refusal = "no safe file name";
    else if (fs::canonical(download.root, error) != download.root || error)
        download.refusal = "the device folder is not where it was";  // a link, or gone
    else if (fs::exists(fs::symlink_status(download.root / *name, error)))
        download.refusal = "a file of that name is there: " + *name;
    if (!download.refusal.empty())
        return false;
    // Receives the errno of a failed create, which goes into the refusal text.
    int created = 0;
    download.file = platform::ExclusiveTempFile::create(download.root / *name, created, 0644);
    if (!download.file)
        download.refusal = std::string("cannot make the file: ") + std::strerror(created);
    return download.file.has_value();
}

void FirmwareDownloads::finished(QNetworkReply& reply)
{
    // Extracting first means a second finished signal for the same reply finds nothing.
    // deleteLater is used because this runs inside the reply's own signal.
    auto node = downloads_.extract(&reply);
    reply.deleteLater();
    if (node.empty())
        return;
    Download& download = *node.mapped();
    download.body->drain();
    const auto status = platform::httpStatus(reply);
    if (!status) {
        trace("downloadTavoFirmware: no answer:", reply.errorString().toStdString());
        return;  // the temporary file, if any, goes with the download
    }
    // A non-200 status overrides any earlier refusal; every later check runs only while no refusal
    // exists. For example, a 200 answer with 900 of 1000 bytes written ends as "received 900 of
    // 1000 bytes".
    std::string failure = download.refusal;
    if (*status != 200)
        failure = "status " + std::to_string(*status);
    else if (failure.empty() && download.body->tooLarge())
        failure = "longer than " + std::to_string(download.size) + " bytes";
    else if (failure.empty() && reply.error() != QNetworkReply::NoError)
        failure = reply.errorString().toStdString();
    else if (failure.empty() && (!download.file || download.written != download.size))
        failure = "received " + std::to_string(download.written) + " of " + std::to_string(download.size) + " bytes";
    if (!failure.empty()) {
        trace("downloadTavoFirmware failed:", failure);
        showAlert(kFailed);
        return;
    }
    land(std::move(*download.file));
}

// Synced, then renamed into place without replacing anything, off the main thread.
void FirmwareDownloads::land(platform::ExclusiveTempFile file)
{
    // Counted from here until the main-thread result, so running() still includes a download whose
    // file is being put in place.
    ++finishing_;
    auto held = std::make_shared<platform::ExclusiveTempFile>(std::move(file));
    queue_.post([held, alive = std::weak_ptr(alive_)] {
        const fs::path target = held->target();
        const int error = held->publish();
        std::error_code status;
        // A download counts as landed only when publish succeeded and a regular file, not a link,
        // stands at the target.
        const bool landed = error == 0 && fs::is_regular_file(fs::symlink_status(target, status));
        if (error != 0)
            trace("downloadTavoFirmware: cannot put the file in place:", target.string(), std::strerror(error));
        platform::postToMain([alive, landed] {
            const auto self = alive.lock();
            if (!self)
                return;
            --(*self)->finishing_;
            (*self)->showAlert(landed ? kSuccess : kFailed);
        });
    });
}

void FirmwareDownloads::showAlert(const char* key)
{
    // Queued: the alert waits for the user, and no reply's handler should wait with it.
    platform::postToMain([&alerts = alerts_, key] { alerts.showAlert(shell::localized(key)); });
}

} // namespace quorvel::recorder
