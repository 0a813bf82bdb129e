/*
 * Downloads a firmware image whose size is known in advance, writes it piece by piece to a new
 * temporary file, and hands the whole image to done once it passes the checks. start() opens the
 * file, sends the request and schedules a timeout. received() appends each piece and reports
 * progress. finished() drains the last bytes, checks the timeout, length, network error and
 * status, then reads the file back. done is called at most once, with the image or with nothing,
 * because it is taken out with std::exchange; a start() that fails returns false and never calls
 * it.
 */
#include "views/peninfo/PenFirmwareDownload.h"

#include "platform/Trace.h"

#include <QDir>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTemporaryFile>

#include <string>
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

// Disconnecting first keeps the finished signal that abort() emits from reaching a half-destroyed
// object; done is not called.
PenFirmwareDownload::~PenFirmwareDownload()
{
    alive_.reset();
    stopTimer();
    if (reply_) {
        reply_->disconnect(this);
        reply_->abort();
        reply_->deleteLater();
    }
}

bool PenFirmwareDownload::start(const QUrl& url, const QString& folder, qint64 size, Done done, Progress progress)
{
    // Example: a size of 0, or of maxImageBytes + 1, is refused before any file or request is
    // made.
    if (size < 1 || size > maxImageBytes) {
        platform::trace("Firmware size out of bounds:", size);
        return false;
    }
    // A name of its own each time: a file left by an earlier run is never read.
    file_ = std::make_unique<QTemporaryFile>(QDir(folder).filePath(QStringLiteral("ZR01Temp-XXXXXX.v")));
    if (!file_->open()) {
        platform::trace("Firmware temporary file cannot be made:", file_->errorString().toStdString());
        file_.reset();
        return false;
    }
    // QTemporaryFile has replaced the Xs with characters of its own, and it deletes the file when
    // file_ is destroyed.
    size_ = size;
    done_ = std::move(done);
    progress_ = std::move(progress);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::PreferNetwork);
    // Redirects are followed only within the same origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    reply_ = network_.get(request);
    // Memory holds a piece at a time, whatever the answer's size.
    reply_->setReadBufferSize(256 * 1024);
    connect(reply_, &QNetworkReply::readyRead, this, &PenFirmwareDownload::received);
    connect(reply_, &QNetworkReply::finished, this, &PenFirmwareDownload::finished);
    // The timer only marks the timeout and aborts; abort() makes the reply finish, and finished()
    // reports the timeout.
    timer_ = scheduler_.schedule(timeout, [alive = std::weak_ptr(alive_)] {
        const auto download = alive.lock();
        if (!download)
            return;
        PenFirmwareDownload& self = **download;
        self.timer_.reset();
        self.timedOut_ = true;
        if (self.reply_)
            self.reply_->abort();
    });
    return true;
}

void PenFirmwareDownload::received()
{
    // Bytes are read out even after a failure, so the capped read buffer keeps draining until the
    // reply finishes.
    const QByteArray piece = reply_->readAll();
    if (writeFailed_ || tooLong_)
        return;
    // Example: with a size of 1000 and 900 bytes written, a 200-byte piece makes 1100 and aborts
    // the download.
    if (written_ + piece.size() > size_) {
        tooLong_ = true;
        reply_->abort();
        return;
    }
    if (file_->write(piece) != piece.size()) {
        writeFailed_ = true;
        platform::trace("Firmware temporary file write failed:", file_->errorString().toStdString());
        reply_->abort();
        return;
    }
    written_ += piece.size();
    // Example: 512 of 2048 bytes reports 25.
    if (progress_ && !piece.isEmpty())
        progress_(static_cast<float>(static_cast<double>(written_) * 100 / static_cast<double>(size_)));
}

void PenFirmwareDownload::finished()
{
    stopTimer();
    if (reply_->bytesAvailable() > 0)
        received();
    // reply_ is cleared before the checks; deleteLater() keeps the reply readable for the rest of
    // this method.
    QNetworkReply* reply = reply_;
    reply_ = nullptr;
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
    // The timeout and the length overrun are checked before the network error, because the abort
    // they caused also sets an error.
    if (timedOut_)
        return fail("Firmware download timed out");
    if (tooLong_)
        return fail("Firmware download is longer than the list says");
    if (reply->error() != QNetworkReply::NoError || writeFailed_)
        return fail("Firmware download failed: " + reply->errorString().toStdString());
    if (status < 200 || status > 299)
        return fail("Firmware download answered with status " + std::to_string(status));
    // When the answer announces a Content-Length, it too must equal the bytes written.
    if (written_ != size_ || (announced.isValid() && announced.toLongLong() != written_))
        return fail("Firmware download is empty or incomplete: " + std::to_string(written_) + " bytes");
    // The file is flushed, then read back from its start through the same open handle.
    if (!file_->flush() || !file_->seek(0))
        return fail("Firmware temporary file cannot be read back");
    const QByteArray image = file_->readAll();
    if (image.size() != written_)
        return fail("Firmware temporary file cannot be read back");
    if (const Done done = std::exchange(done_, nullptr))
        done(image);
}

void PenFirmwareDownload::fail(std::string_view why)
{
    platform::trace(why);
    if (const Done done = std::exchange(done_, nullptr))
        done(std::nullopt);
}

void PenFirmwareDownload::stopTimer()
{
    if (timer_)
        scheduler_.cancel(*std::exchange(timer_, std::nullopt));
}

} // namespace quorvel::views
