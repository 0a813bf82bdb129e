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

class QNetworkAccessManager;
class QTemporaryFile;

namespace quorvel::views {

// One pen firmware image fetched from the firmware server into a fresh temporary file, then handed
// over whole, on the GUI thread. Only a 2xx answer with a complete, non-empty body counts: an error,
// another status, a body shorter than announced, an empty one or 60 s without an end is traced and
// hands nothing over. The temporary file goes with the download, so no earlier file is ever sent.
class PenFirmwareDownload final : public QObject {
public:
    static constexpr std::chrono::seconds timeout{60};
    using Done = std::function<void(const QByteArray& image)>;

    // The time-out runs on the scheduler.
    PenFirmwareDownload(QNetworkAccessManager& network, platform::Scheduler& scheduler, QObject* parent = nullptr);
    ~PenFirmwareDownload() override;

    // Starts the request; false (traced) when the temporary file cannot be made in `folder`.
    // `done` runs at most once, and only for a whole image.
    bool start(const QUrl& url, const QString& folder, Done done);
    bool isRunning() const { return reply_ != nullptr; }

private:
    void received();
    void finished();
    void stopTimer();

    QNetworkAccessManager& network_;
    platform::Scheduler& scheduler_;
    QPointer<QNetworkReply> reply_;
    std::unique_ptr<QTemporaryFile> file_;
    qint64 written_ = 0;
    bool writeFailed_ = false;
    bool timedOut_ = false;
    std::optional<platform::Scheduler::TimerId> timer_;
    // The scheduler's closure holds the download through this.
    std::shared_ptr<PenFirmwareDownload*> alive_;
    Done done_;
};

} // namespace quorvel::views
