#pragma once

#include "platform/Clock.h"

#include <QByteArray>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

class QNetworkAccessManager;
class QTemporaryFile;

namespace quorvel::views {

// One pen firmware image fetched from the firmware server into a fresh temporary file, then handed
// over whole, on the GUI thread. Only a 2xx answer with a complete body of exactly the size the
// maker's list gives (1 B to 64 MiB) counts: an error, another status, a body shorter or longer than
// that or than announced, or 60 s without an end is traced and hands over nothing. The temporary file
// goes with the download, so no earlier file is ever sent.
class PenFirmwareDownload final : public QObject {
public:
    static constexpr std::chrono::seconds timeout{60};
    static constexpr qint64 maxImageBytes = qint64{64} << 20;
    // The whole image, or none after a failure.
    using Done = std::function<void(std::optional<QByteArray> image)>;
    // The share of the file written so far, in percent, after each piece.
    using Progress = std::function<void(float percent)>;

    // The time-out runs on the scheduler.
    PenFirmwareDownload(QNetworkAccessManager& network, platform::Scheduler& scheduler, QObject* parent = nullptr);
    ~PenFirmwareDownload() override;  // a download under way ends without a word

    // Starts the request; false (traced) for a size out of bounds or when the temporary file cannot
    // be made in `folder`. Once started, `done` runs exactly once.
    bool start(const QUrl& url, const QString& folder, qint64 size, Done done, Progress progress = nullptr);
    bool isRunning() const { return reply_ != nullptr; }

private:
    void received();
    void finished();
    void stopTimer();
    void fail(std::string_view why);

    QNetworkAccessManager& network_;
    platform::Scheduler& scheduler_;
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QTemporaryFile> file_;
    qint64 size_ = 0;
    qint64 written_ = 0;
    bool tooLong_ = false;
    bool writeFailed_ = false;
    bool timedOut_ = false;
    std::optional<platform::Scheduler::TimerId> timer_;
    // The scheduler's closure holds the download through this.
    std::shared_ptr<PenFirmwareDownload*> alive_;
    Done done_;
    Progress progress_;
};

} // namespace quorvel::views
