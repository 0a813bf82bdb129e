#pragma once

#include "shell/window/Sheet.h"
#include "views/peninfo/PenFirmwareOffer.h"
#include "views/peninfo/PenFirmwareUpdateFlow.h"

#include <QPointer>
#include <QUrl>

#include <memory>
#include <string>

class QLabel;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;

namespace quorvel::platform {
class Scheduler;
}
namespace quorvel::pen {
class ZorPenHelper;
}
namespace quorvel::shell {
class Alerts;
}

namespace quorvel::views {

class PenFirmwareDownload;

// What one update works with; each outlives the sheet.
struct PenFirmwareUpdateServices {
    pen::ZorPenHelper& hub;
    QNetworkAccessManager& network;
    platform::Scheduler& scheduler;
    shell::Alerts& alerts;
};

// What to put on which pen: the offer's file at `url`, downloaded into `folder` first.
struct PenFirmwareUpdateRequest {
    std::string mac;
    PenFirmwareOffer offer;
    QUrl url;
    QString folder;
};

// The sheet of one pen firmware update: it downloads the offered file, hands the whole image to the
// pen, shows the pen's progress and ends with the result. Cancel is offered only while the file
// downloads: once the start went out the pen decides. A pen that goes away ends the sheet with an
// alert. Its decisions are PenFirmwareUpdateFlow's.
class PenFirmwareUpdateSheet final : public shell::Sheet {
    Q_OBJECT
public:
    PenFirmwareUpdateSheet(PenFirmwareUpdateServices services, PenFirmwareUpdateRequest request, QWidget* presenter);
    ~PenFirmwareUpdateSheet() override;

    const PenFirmwareUpdateFlow& flow() const { return flow_; }
    // Starts the download; call once, after present().
    void start();

    // The download's end, and the pen's reports, on the main thread.
    void downloaded(const std::optional<QByteArray>& image);
    void progressReceived(float percent);
    void finished(bool success);
    void penLost(const std::string& mac);

    void buttonAction();
    void reject() override;  // Esc and the window's close: Cancel while that is offered

protected:
    void changeEvent(QEvent* event) override;

private:
    void installClosures();
    void show(bool changed);
    void retranslate();

    PenFirmwareUpdateServices services_;
    const PenFirmwareUpdateRequest request_;
    PenFirmwareUpdateFlow flow_;
    QPointer<PenFirmwareDownload> download_;
    // The pen's closures reach the sheet through this while it lives.
    std::shared_ptr<PenFirmwareUpdateSheet*> alive_;

    QLabel* titleLabel_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* button_ = nullptr;
};

} // namespace quorvel::views
