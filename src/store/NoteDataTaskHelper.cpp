/*
 * Downloads a notebook package over the web and unpacks it into a package folder.
 * downloadNoteZipFile checks the scheme, opens a temporary file and streams the reply into it.
 * When the reply finishes, finishDownload checks for transport errors and status 200, then posts
 * storePackage to the serial package queue. storePackage copies the body to the archive path,
 * unzips it and reads the page definition. Every outcome goes through report to the caller's Done
 * on the main queue, and each path that stops early removes the temporary body.
 */
#include "store/NoteDataTaskHelper.h"

#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "platform/Trace.h"
#include "store/NetworkReplies.h"
#include "store/PgdefReader.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QUrl>

#include <system_error>

namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::store {

namespace {

// Used as the request's transfer timeout: 60 seconds without data received aborts the download.
constexpr int kRequestTimeoutMs = 60'000;
constexpr const char* kDownloadTrace = "downloadNoteZipFile(atURL:toURL:)";

// A missing callback is skipped; the callback is copied into the posted task, so it stays valid
// after the caller's copy is gone.
void report(const NoteDataTaskHelper::Done& done, bool succeeded)
{
    if (done)
        platform::postToMain([done, succeeded] { done(succeeded); });
}

// Errors are dropped on purpose, so a file that is already gone is not a failure.
void removeQuietly(const fs::path& path)
{
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Runs on the package queue: the archive beside the package folder, the unpacking, the check read.
bool storePackage(const fs::path& body, const fs::path& toURL, const UnzipLimits& limits)
{
    const fs::path archive = notePackageArchivePath(toURL);
    // One error code chains the steps: each runs only while it is still clear, and the first
    // failure's message is the one traced.
    std::error_code error;
    fs::create_directories(archive.parent_path(), error);
    // A left-over archive from an earlier failure is replaced, so it cannot block every retry.
    if (!error)
        fs::remove(archive, error);
    if (!error)
        fs::copy_file(body, archive, error);
    // The body is removed whether the copy worked or not, so no temporary file remains after this
    // point.
    removeQuietly(body);
    if (error) {
        trace(std::string(kDownloadTrace) + " note data download error : " + error.message());
        return false;
    }
    trace("Copy finished");
    // The read runs even when unpacking failed, and success needs both, so a folder whose page
    // definition cannot be read counts as failed.
    const bool unpacked = unzipNoteFile(archive, toURL, limits);
    const bool readable = readPgdefFile(toURL / kPgdefEntryName).has_value();
    return unpacked && readable;
}

} // namespace

NoteDataTaskHelper& NoteDataTaskHelper::shared()
{
    // Built on the first call; the initialisation of a function-local static is thread-safe.
    static NoteDataTaskHelper helper;
    // The network objects must go before the application does.
    static const bool cleanup = [] {
        // The post routine runs while QCoreApplication is being destroyed, so the network manager
        // is released before the application object goes; the immediately called lambda registers
        // it only once.
        qAddPostRoutine([] { helper.network_.reset(); });
        return true;
    }();
    (void)cleanup;
    return helper;
}

// The network manager is created lazily by network(); the named serial queue keeps the archive
// work of downloads in posting order.
NoteDataTaskHelper::NoteDataTaskHelper(Config config)
    : config_(std::move(config)), packageQueue_(std::make_unique<platform::SerialQueue>("noteData_queue"))
{
}

NoteDataTaskHelper::~NoteDataTaskHelper() = default;

QNetworkAccessManager& NoteDataTaskHelper::network()
{
    if (!network_)
        network_ = std::make_unique<QNetworkAccessManager>();
    return *network_;
}

void NoteDataTaskHelper::waitUntilIdle()
{
    packageQueue_->waitUntilIdle();
}

void NoteDataTaskHelper::downloadNoteZipFile(const QUrl& atURL, const fs::path& toURL, Done done)
{
    // Links come from the server; only the web's own schemes are fetched.
    if (!isWebUrl(atURL)) {
        trace(std::string(kDownloadTrace) + " refused link: " + atURL.toString().toStdString());
        report(done, false);
        return;
    }
    // Shared because both reply handlers hold it; auto-removal is off so the file outlives close()
    // and its path can be handed to the package queue, which makes every removal explicit.
    auto body = std::make_shared<QTemporaryFile>();
    body->setAutoRemove(false);
    if (!body->open()) {
        trace(std::string(kDownloadTrace) + " download task error: " + body->errorString().toStdString());
        report(done, false);
        return;
    }

    QNetworkRequest request(atURL);
    request.setTransferTimeout(kRequestTimeoutMs);
    QNetworkReply* reply = network().get(request);
    // Chunks are written as they arrive instead of being held in memory; only the final write in
    // the finished handler is checked.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, body] { body->write(reply->readAll()); });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, body, toURL, done] {
        // Deferred, because the reply is still read below and in finishDownload.
        reply->deleteLater();
        // Takes whatever data is left; false if that write or the flush fails.
        const bool written = body->write(reply->readAll()) >= 0 && body->flush();
        const fs::path bodyPath = body->fileName().toStdString();
        body->close();
        if (!written) {
            removeQuietly(bodyPath);
            trace(std::string(kDownloadTrace) + " download task error: " + body->errorString().toStdString());
            report(done, false);
            return;
        }
        finishDownload(*reply, bodyPath, toURL, done);
    });
}

void NoteDataTaskHelper::finishDownload(QNetworkReply& reply, const fs::path& body, const fs::path& toURL,
                                        Done done)
{
    // Checked in order: transport error, then a reply without an HTTP status, then any status
    // other than 200 (a 404, for example, is traced and reported as failed).
    if (isTransportError(reply)) {
        removeQuietly(body);
        trace(std::string(kDownloadTrace) + " download task error: " + reply.errorString().toStdString());
        report(done, false);
        return;
    }
    const auto status = httpStatus(reply);
    if (!status) {
        removeQuietly(body);
        report(done, false);
        return;
    }
    trace(std::string(kDownloadTrace) + " httpResponse statusCode: " + std::to_string(*status));
    if (*status != 200) {
        removeQuietly(body);
        trace(std::string(kDownloadTrace) + " undefined statusCode: " + std::to_string(*status));
        report(done, false);
        return;
    }
    // Only values are captured, so the queue work does not touch this helper or the reply, which
    // is already scheduled for deletion.
    packageQueue_->post([body, toURL, limits = config_.unzipLimits, done] {
        report(done, storePackage(body, toURL, limits));
    });
}

} // namespace quorvel::store
