/*
 * Streams one HTTP GET into a uniquely named temporary file, then reads the file back and passes
 * the bytes to the caller's callback. start() opens the file, sends the request, connects
 * readyRead to received() and finished to finished(), and arms a scheduler timer. received()
 * appends each chunk. finished() drains what is left, stops the timer and checks, in order,
 * time-out, error, status, length and read-back. The timer closure reaches the object only through
 * a weak pointer to alive_.
 */
#include "views/PenFirmwareDownload.h"

#include "platform/Trace.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>

#include <utility>

namespace quorvel::views {

PenFirmwareDownload::PenFirmwareDownload(QNetworkAccessManager& network, platform::Scheduler& scheduler,
                                         QObject* parent)
    : QObject(parent)
    , network_(network)
    , scheduler_(scheduler)
    , alive_(std::make_shared<PenFirmwareDownload*>(this))
{
}

PenFirmwareDownload::~PenFirmwareDownload()
{
    // Dropped first, so a timer closure firing from now on finds its weak pointer expired and
    // leaves the object alone.
    alive_.reset();
    stopTimer();
    if (reply_) {
        // Disconnected before the abort, so the finished signal the abort emits cannot reach
        // finished() on an object being destroyed.
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

bool PenFirmwareDownload::start(const QUrl& url, const QString& folder, Done done)
{
    // A name of its own each time: a file left by an earlier run is never read.
    file_ = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("ZR01Temp-XXXXXX.v")));
    if (!file_->open()) {
        platform::trace("Firmware temporary file cannot be made:", file_->errorString().toStdString());
        file_.reset();
        return false;
    }
    done_ = std::move(done);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    reply_ = network_.get(request);
    connect(reply_, &QNetworkReply::readyRead, this, &PenFirmwareDownload::received);
    connect(reply_, &QNetworkReply::finished, this, &PenFirmwareDownload::finished);
    timer_ = scheduler_.schedule(timeout, [alive = std::weak_ptr(alive_)] {
        const auto download = alive.lock();
        if (!download)
            return;
        PenFirmwareDownload& self = **download;
        self.timer_.reset();
        // Set before the abort: the aborted reply still finishes, and finished() then reports a
        // time-out instead of the abort's error.
        self.timedOut_ = true;
        if (self.reply_)
            self.reply_->abort();
    });
    return true;
}

void PenFirmwareDownload::received()
{
    // Read even after a write failure, so the reply's buffer is still drained; file_ is used
    // unchecked here, so start() must have succeeded.
    const QByteArray piece = reply_->readAll();
    if (writeFailed_)
        return;
    if (file_->write(piece) != piece.size()) {
        writeFailed_ = true;
        platform::trace("Firmware temporary file write failed:", file_->errorString().toStdString());
        reply_->abort();
        return;
    }
    written_ += piece.size();
}

void PenFirmwareDownload::finished()
{
    stopTimer();
    if (reply_->bytesAvailable() > 0)
        received();
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    if (timedOut_) {
        platform::trace("Firmware download timed out");
        return;
    }
    if (reply->error() != QNetworkReply::NoError || writeFailed_) {
        platform::trace("Firmware download failed:", reply->errorString().toStdString());
        return;
    }
    if (status < 200 || status > 299) {
        platform::trace("Firmware download answered with status", status);
        return;
    }
    // A body announced as 1000 bytes of which 998 arrived is rejected; without a Content-Length
    // header, only an empty body is.
    if (written_ == 0 || (announced.isValid() && announced.toLongLong() != written_)) {
        platform::trace("Firmware download is empty or incomplete:", written_, "bytes");
        return;
    }
    if (!file_->flush() || !file_->seek(0)) {
        platform::trace("Firmware temporary file cannot be read back");
        return;
    }
    const QByteArray image = file_->readAll();
    if (image.size() != written_) {
        platform::trace("Firmware temporary file cannot be read back");
        return;
    }
    // Cleared before the call, so the callback runs once even if finished() were reached again.
    if (const Done done = std::exchange(done_, nullptr))
        done(image);
}

void PenFirmwareDownload::stopTimer()
{
    if (timer_)
        scheduler_.cancel(*std::exchange(timer_, std::nullopt));
}

} // namespace quorvel::views
