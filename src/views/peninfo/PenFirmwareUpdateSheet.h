#pragma once

#include "platform/Clock.h"
#include "shell/window/Sheet.h"
#include "views/peninfo/PenFirmwareOffer.h"
#include "views/peninfo/PenFirmwareUpdateFlow.h"

#include <QPointer>
#include <QUrl>

#include <memory>
#include <optional>
#include <string>

class QLabel;
class QNetworkAccessManager;
class QProgressBar;
class QPushButton;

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

// The sheet of one pen firmware update: it downloads the offered file with its progress, hands the
// whole image to the pen, shows the pen's progress and ends with the result. Cancel is offered until
// the end: during the download it drops the file and closes the sheet; once the start went out it
// sets the parser's cancel flag, so the pen is told with its next piece reply, and the sheet says so.
// An error code on the start or a pen that asks for nothing for 30 s ends the update as failed, and
// every end short of the pen's success leaves the cancel flag set. Once ended it offers Close; the
// pen's success that still arrives after a Cancel or its silence turns the sheet into a success. A pen
// that goes away ends the sheet with an alert. Its decisions are PenFirmwareUpdateFlow's.
class PenFirmwareUpdateSheet final : public shell::Sheet {
    Q_OBJECT
public:
    PenFirmwareUpdateSheet(PenFirmwareUpdateServices services, PenFirmwareUpdateRequest request, QWidget* presenter);
    ~PenFirmwareUpdateSheet() override;

    const PenFirmwareUpdateFlow& flow() const { return flow_; }
    // Starts the download; call once, after present().
    void start();

    // The download's progress and end, and the pen's reports, on the main thread.
    void downloadProgress(float percent);
    void downloaded(const std::optional<QByteArray>& image);
    void progressReceived(float percent);
    void finished(bool success);
    void startFailed(int errorCode);
    void penLost(const std::string& mac);

    // Cancel until the end, Close after it.
    void buttonAction();
    void reject() override;  // Esc and the window's close: the same as the button

protected:
    void changeEvent(QEvent* event) override;

private:
    void installClosures();
    void cancel();
    void silenceElapsed();
    void armSilenceTimer();
    void stopSilenceTimer();
    void tellPenToStop();
    // After an event of the flow: the end's effects, then what the sheet shows.
    void apply(bool changed);
    void show(bool changed);
    void retranslate();

    PenFirmwareUpdateServices services_;
    const PenFirmwareUpdateRequest request_;
    PenFirmwareUpdateFlow flow_;
    QPointer<PenFirmwareDownload> download_;
    std::optional<platform::Scheduler::TimerId> silenceTimer_;
    // The pen's closures reach the sheet through this while it lives.
    std::shared_ptr<PenFirmwareUpdateSheet*> alive_;

    QLabel* titleLabel_ = nullptr;
    QLabel* messageLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QPushButton* button_ = nullptr;
};

} // namespace quorvel::views
