/*
 * Fetches the notebook list and notebook packages from the note server. A list request gathers its
 * bounded body in memory, then finishNoteList decodes it and saveNoteServerNoteData stores it with
 * the date. A package request streams into a hidden temporary file, and finishDownload checks the
 * status. storePackage then copies, unpacks and checks it on packageQueue_. Every result goes to
 * done through the main queue. The constructor fills in any dependency missing from Config, so the
 * accessors always have an object.
 */
#include "store/notebooks/NoteDataTaskHelper.h"

#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/NetworkReplies.h"
#include "platform/SerialQueue.h"
#include "platform/ServiceConfiguration.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "store/DBFunctionForQuorvel.h"
#include "store/notebooks/NoteServerData.h"
#include "store/notebooks/PgdefReader.h"

#include <nlohmann/json.hpp>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>
#include <QUrl>

#include <chrono>
#include <iostream>
#include <system_error>

namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::store {

namespace {

// A transfer that stalls this long, 60 s, is aborted.
constexpr int kRequestTimeoutMs = 60'000;
constexpr const char* kDownloadTrace = "downloadNoteZipFile(atURL:toURL:)";

// A null done is skipped; otherwise the result is always posted to the main queue, whichever
// thread finished the work.
void report(const NoteDataTaskHelper::Done& done, bool succeeded)
{
    if (done)
        platform::postToMain([done, succeeded] { done(succeeded); });
}

void removeQuietly(const fs::path& path)
{
    // Errors are dropped, so a file already gone is not a failure.
    std::error_code ignored;
    fs::remove(path, ignored);
}

// Runs on the package queue: the archive beside the package folder, the unpacking, the check read.
bool storePackage(const fs::path& body, const fs::path& toURL, const UnzipLimits& limits)
{
    const fs::path archive = notePackageArchivePath(toURL);
    std::error_code error;
    fs::create_directories(archive.parent_path(), error);
    // A left-over archive from an earlier failure is replaced, so it cannot block every retry.
    if (!error)
        fs::remove(archive, error);
    if (!error)
        fs::copy_file(body, archive, error);
    // The downloaded body is removed whether the copy worked or not, so no temporary file is left
    // behind.
    removeQuietly(body);
    if (error) {
        trace(std::string(kDownloadTrace) + " note data download error : " + error.message());
        return false;
    }
    trace("Copy finished");
    const bool unpacked = unzipNoteFile(archive, toURL, limits);
    // The page-definition file is read even after a failed unpack, and success needs both.
    const bool readable = readPgdefFile(toURL / kPgdefEntryName).has_value();
    return unpacked && readable;
}

} // namespace

NoteDataTaskHelper::NoteDataTaskHelper() : NoteDataTaskHelper(Config{}) {}

// Missing dependencies are replaced by objects owned in the own* members, and config_ points at
// them. The accessors can therefore dereference without a check.
NoteDataTaskHelper::NoteDataTaskHelper(Config config)
    : config_(std::move(config)), packageQueue_(std::make_unique<platform::SerialQueue>("noteData_queue"))
{
    if (!config_.defaults)
        config_.defaults = std::make_shared<platform::InMemoryUserDefaults>();
    if (!config_.services) {
        ownServices_ = std::make_unique<const platform::ServiceConfiguration>(platform::ServiceConfiguration::load());
        config_.services = ownServices_.get();
    }
    if (!config_.clock) {
        ownClock_ = std::make_unique<const platform::SystemClock>();
        config_.clock = ownClock_.get();
    }
}

NoteDataTaskHelper::~NoteDataTaskHelper() = default;

QNetworkAccessManager& NoteDataTaskHelper::network()
{
    if (config_.network)
        return *config_.network;
    // When no manager is configured, one is made on the first request.
    if (!network_)
        network_ = std::make_unique<QNetworkAccessManager>();
    return *network_;
}

platform::UserDefaults& NoteDataTaskHelper::defaults() const
{
    return *config_.defaults;
}

const platform::ServiceConfiguration& NoteDataTaskHelper::services() const
{
    return *config_.services;
}

const platform::Clock& NoteDataTaskHelper::clock() const
{
    return *config_.clock;
}

void NoteDataTaskHelper::waitUntilIdle()
{
    // Waits only for archive work; network replies still in flight are not waited for.
    packageQueue_->waitUntilIdle();
}

void NoteDataTaskHelper::getNoteDataFromNoteServer(Done done)
{
    const QUrl url(QString::fromStdString(services().noteServer()));
    // A configured address that is not a web link fails at once, still reported through the main
    // queue.
    if (!platform::isWebUrl(url)) {
        trace("getNoteDataFromNoteServer error : not a web address: " + url.toString().toStdString());
        report(done, false);
        return;
    }
    QNetworkRequest request(url);
    request.setTransferTimeout(kRequestTimeoutMs);
    QNetworkReply* reply = network().get(request);
    // Shared so that the sink and the finished handler both keep the bytes after this call
    // returns.
    auto text = std::make_shared<QByteArray>();
    const auto body =
        platform::BoundedReplyBody::follow(*reply, config_.maxNoteListBytes, [text](const QByteArray& piece) {
            text->append(piece);
            return true;
        });
    // The connection uses reply as its context and captures this, so the helper must outlive the
    // request. deleteLater frees the reply after the handler on every path.
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, body, text, done] {
        reply->deleteLater();
        // The body is drained before its text or tooLarge is read.
        body->drain();
        finishNoteList(*reply, *text, body->tooLarge(), done);
    });
}

void NoteDataTaskHelper::finishNoteList(QNetworkReply& reply, const QByteArray& body, bool tooLarge, Done done)
{
    // The size is checked first, so a cut-off body is never decoded.
    if (tooLarge) {
        trace("getNoteDataFromNoteServer error : the reply is larger than " + std::to_string(config_.maxNoteListBytes) +
              " bytes");
        report(done, false);
        return;
    }
    if (platform::isTransportError(reply)) {
        trace("getNoteDataFromNoteServer error : " + reply.errorString().toStdString());
        report(done, false);
        return;
    }
    // The status is not looked at: any complete answer in the list's form is the list.
    std::string error;
    const auto data = decodeNoteServerData(std::string_view(body.constData(), static_cast<std::size_t>(body.size())),
                                           &error);
    if (!data) {
        trace("getNoteDataFromNoteServer undecodable reply: " + error);
        report(done, false);
        return;
    }
    // The whole decoded list is printed to standard output.
    std::cout << "noteServerData: " << nlohmann::json(*data).dump() << std::endl;
    report(done, saveNoteServerNoteData(*data));
}

bool NoteDataTaskHelper::saveNoteServerNoteData(const NoteServerData& data)
{
    // The list replaces the stored one whole: records are keyed by position, and one left over
    // from a longer list would answer lookups with another notebook's title and package.
    // An empty list stores nothing and keeps what is stored.
    const auto notes = noteServerNoteDataList(data);
    // An empty list stores nothing, yet the date below is still set. With a stored list kept, the
    // next refresh on the same UTC day fetches nothing.
    if (!notes.empty() && !replaceNoteServerNoteData(notes))
        return false;  // no date, so the next start asks again
    defaults().set(kNoteDataLastUpdatedDateKey, clock().now());
    defaults().synchronize();
    return true;
}

bool NoteDataTaskHelper::isNoteDataSavedToday() const
{
    const auto saved = defaults().dateForKey(kNoteDataLastUpdatedDateKey);
    // System-clock time counts from midnight UTC, so whole days are UTC calendar days.
    using std::chrono::days;
    // Example: a list saved at 23:30 UTC and checked at 00:10 UTC lies on two different days, so
    // it is not today's.
    return saved && std::chrono::floor<days>(*saved) == std::chrono::floor<days>(clock().now());
}

void NoteDataTaskHelper::refreshNoteDataIfNeeded(Done done)
{
    // A date alone is not enough: without stored notebooks the list is fetched again.
    if (isNoteDataSavedToday() && isNoteServerNoteDataExist())
        return;
    // When the refresh is skipped, done is never called.
    getNoteDataFromNoteServer(std::move(done));
}

void NoteDataTaskHelper::downloadNoteZipFile(const QUrl& atURL, const fs::path& toURL, Done done)
{
    // Links come from the server; only the web's own schemes are fetched, and from a note server reached
    // over https only https ones (plain http to loopback only where the configuration allows it).
    const bool httpsServer = QUrl(QString::fromStdString(services().noteServer())).scheme() == QLatin1String("https");
    if (!platform::isWebUrl(atURL) || (httpsServer && !services().mayCarrySecrets(atURL))) {
        trace(std::string(kDownloadTrace) + " refused link: " + atURL.toString().toStdString());
        report(done, false);
        return;
    }
    // The body goes to a temporary file beside the package folder as it arrives: a package may not
    // fit in memory, and one past the limit is stopped before it fills the disk.
    const fs::path archive = notePackageArchivePath(toURL);
    std::error_code folderError;
    fs::create_directories(archive.parent_path(), folderError);
    // The name starts with a dot and ends in a unique suffix in place of XXXXXX, in the folder the
    // archive will use.
    auto file = std::make_shared<QTemporaryFile>(QString::fromStdString(
        (archive.parent_path() / ("." + archive.filename().string() + ".download-XXXXXX")).string()));
    // The file must survive close() so the queue can copy it by path, so each failure path removes
    // it itself.
    file->setAutoRemove(false);
    if (folderError || !file->open()) {
        trace(std::string(kDownloadTrace) + " download task error: " +
              (folderError ? folderError.message() : file->errorString().toStdString()));
        report(done, false);
        return;
    }

    QNetworkRequest request(atURL);
    request.setTransferTimeout(kRequestTimeoutMs);
    QNetworkReply* reply = network().get(request);
    const auto body = platform::BoundedReplyBody::follow(*reply, config_.maxPackageBytes,
                                                         [file](const QByteArray& piece) { return file->write(piece) >= 0; });
    QObject::connect(reply, &QNetworkReply::finished, reply, [this, reply, file, body, toURL, done] {
        reply->deleteLater();
        body->drain();
        // Flushing before close is what makes every written byte part of the file the queue reads.
        const bool written = !body->sinkFailed() && file->flush();
        // The name is taken before close.
        const fs::path bodyPath = file->fileName().toStdString();
        file->close();
        if (body->tooLarge() || !written) {
            removeQuietly(bodyPath);
            const std::string reason = body->tooLarge()
                ? "the package is larger than " + std::to_string(config_.maxPackageBytes) + " bytes"
                : file->errorString().toStdString();
            trace(std::string(kDownloadTrace) + " download task error: " + reason);
            report(done, false);
            return;
        }
        // The body is complete on disk here; only the transfer and the status are left to judge.
        finishDownload(*reply, bodyPath, toURL, done);
    });
}

void NoteDataTaskHelper::finishDownload(QNetworkReply& reply, const fs::path& body, const fs::path& toURL,
                                        Done done)
{
    if (platform::isTransportError(reply)) {
        removeQuietly(body);
        trace(std::string(kDownloadTrace) + " download task error: " + reply.errorString().toStdString());
        report(done, false);
        return;
    }
    const auto status = platform::httpStatus(reply);
    // A reply without an HTTP status fails without a trace line.
    if (!status) {
        removeQuietly(body);
        report(done, false);
        return;
    }
    trace(std::string(kDownloadTrace) + " httpResponse statusCode: " + std::to_string(*status));
    // Only 200 counts, so 204, 206 and any redirect status fail.
    if (*status != 200) {
        removeQuietly(body);
        trace(std::string(kDownloadTrace) + " undefined statusCode: " + std::to_string(*status));
        report(done, false);
        return;
    }
    // The job captures copies and no this, so it never reads config_ or the helper.
    packageQueue_->post([body, toURL, limits = config_.unzipLimits, done] {
        report(done, storePackage(body, toURL, limits));
    });
}

} // namespace quorvel::store
