#pragma once

#include "platform/ExclusiveTempFile.h"
#include "platform/SerialQueue.h"

#include <QObject>
#include <QUrl>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

class QNetworkAccessManager;
class QNetworkReply;

namespace quorvel::platform {
class BoundedReplyBody;
}
namespace quorvel::shell {
class Alerts;
}

namespace quorvel::recorder {

// The firmware downloads onto the device, for the program's life: a download goes on when the panel
// that started it is gone, and its end is told by an alert either way. Main thread; the file is
// synced and put in place on a worker.
class FirmwareDownloads final : public QObject {
public:
    static constexpr std::int64_t maxFirmwareBytes = std::int64_t{64} << 20;

    // Each download's end is told through `alerts`.
    FirmwareDownloads(QNetworkAccessManager& network, shell::Alerts& alerts);
    ~FirmwareDownloads() override;  // drops what still runs, silently

    // Fetches `url` into a new file of the answer's name in `root`, the device's mount folder as it was
    // when the user asked (a normal path, no trailing '/'). Only a complete answer of exactly `size`
    // bytes (1 B to 64 MiB) with status 200 lands, under a safe name no file has yet; the body is
    // written to a hidden temporary file beside it as it arrives. Success and failure end in
    // "Dialog_Taveo_FWUpdate_Success" or "…_Failed"; a download that got no HTTP answer at all ends
    // without a word.
    void downloadTavoFirmware(const QUrl& url, const std::filesystem::path& root, std::int64_t size);

    // Downloads under way, the file's last steps included.
    int running() const { return static_cast<int>(downloads_.size()) + finishing_; }

private:
    struct Download {
        std::filesystem::path root;
        std::int64_t size = 0;
        std::optional<platform::ExclusiveTempFile> file;
        std::int64_t written = 0;
        std::string refusal;  // why the answer cannot land; empty while it still may
        std::shared_ptr<platform::BoundedReplyBody> body;
    };

    bool take(QNetworkReply& reply, Download& download, const QByteArray& piece);
    bool prepareFile(QNetworkReply& reply, Download& download);
    void finished(QNetworkReply& reply);
    void land(platform::ExclusiveTempFile file);
    void showAlert(const char* key);

    QNetworkAccessManager& network_;
    shell::Alerts& alerts_;
    std::map<QNetworkReply*, std::unique_ptr<Download>> downloads_;
    int finishing_ = 0;
    std::shared_ptr<FirmwareDownloads*> alive_;
    platform::SerialQueue queue_{"tavo_firmware_queue"};
};

} // namespace quorvel::recorder
