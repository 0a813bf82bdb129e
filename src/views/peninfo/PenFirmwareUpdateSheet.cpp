/*
 * Runs one pen firmware update in a sheet. start() creates a PenFirmwareDownload whose callbacks
 * feed downloadProgress() and downloaded(). The pen hub's delegates, posted to the main thread
 * through a weak copy of alive_, feed progressReceived(), finished(), startFailed() and penLost().
 * Each event goes to PenFirmwareUpdateFlow first, and its "changed" answer drives apply(): at an
 * end that stops the silence timer and sets the parser's cancel flag when the flow asks, then
 * show() refreshes the bar and the texts. The silence timer is re-armed on each new piece and ends
 * the flow as noAnswer when it fires.
 */
#include "views/peninfo/PenFirmwareUpdateSheet.h"

#include "pen/hub/ZorPenHelper.h"
#include "platform/MainQueue.h"
#include "platform/Trace.h"
#include "shell/window/Alerts.h"
#include "shell/controls/ColorButtons.h"
#include "shell/Localization.h"
#include "views/PanelLooks.h"
#include "views/peninfo/PenFirmwareDownload.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace quorvel::views {
namespace {
using platform::trace;
using shell::localized;
using Stage = PenFirmwareUpdateFlow::Stage;

// Maps a result to its localization key; a value outside the enumerators gets the refused text.
const char* resultKey(PenFirmwareResult result)
{
    switch (result) {
    case PenFirmwareResult::success: return "PenFirmware_success";
    case PenFirmwareResult::refused: return "PenFirmware_refused";
    case PenFirmwareResult::startFailed: return "PenFirmware_startFailed";
    case PenFirmwareResult::noAnswer: return "PenFirmware_noAnswer";
    case PenFirmwareResult::cancelled: return "PenFirmware_cancelled";
    case PenFirmwareResult::disconnected: return "PenFirmware_disconnected";
    case PenFirmwareResult::downloadFailed: return "PenFirmware_downloadFailed";
    }
    return "PenFirmware_refused";
}

} // namespace

PenFirmwareUpdateSheet::PenFirmwareUpdateSheet(PenFirmwareUpdateServices services, PenFirmwareUpdateRequest request,
                                               QWidget* presenter)
    : Sheet(presenter, QStringLiteral("penFirmwareUpdateVC"))
    , services_(services)
    , request_(std::move(request))
    , alive_(std::make_shared<PenFirmwareUpdateSheet*>(this))
{
    const SheetLayout frame = makeSheetLayout(*this, 14);
    titleLabel_ = frame.title;
    messageLabel_ = frame.message;
    progressBar_ = new QProgressBar(this);
    progressBar_->setObjectName(QStringLiteral("progressBar"));
    // Matches the flow's percent, which is always clamped to 0..100.
    progressBar_->setRange(0, 100);
    button_ = new shell::BlueButton(QString(), this);
    button_->setObjectName(QStringLiteral("button"));
    // Return then presses Cancel or Close.
    button_->setDefault(true);
    connect(button_, &QPushButton::clicked, this, &PenFirmwareUpdateSheet::buttonAction);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(button_);
    frame.column->addWidget(progressBar_);
    frame.column->addStretch();
    frame.column->addLayout(buttons);
    setMinimumSize(420, 220);
    // Draws the downloading text once, before any progress arrives.
    show(true);
}

PenFirmwareUpdateSheet::~PenFirmwareUpdateSheet()
{
    // Reset first: the hub's closures and the silence timer hold only weak copies, so from here on
    // they find no sheet.
    alive_.reset();
    stopSilenceTimer();
    // Ended from outside while the pen receives: nobody would watch the rest of the transfer.
    if (flow_.awaitsThePen())
        tellPenToStop();
    // QPointer yields null once the download is gone, and deleting null does nothing.
    delete download_.data();
}

void PenFirmwareUpdateSheet::start()
{
    // Ignores a second call and any call after the flow left downloading.
    if (download_ || flow_.stage() != Stage::downloading)
        return;
    auto* download = new PenFirmwareDownload(services_.network, services_.scheduler, this);
    // The download is a child of the sheet and is deleted with it, which ends it without calling
    // these callbacks.
    const bool started = download->start(
        request_.url, request_.folder, request_.offer.size,
        [this](const std::optional<QByteArray>& image) { downloaded(image); },
        [this](float percent) { downloadProgress(percent); });
    // A refused start goes through downloaded(nullopt), which ends the flow as downloadFailed and
    // shows it; download_ is still null, so nothing is deleted twice.
    if (!started) {
        delete download;
        downloaded(std::nullopt);
        return;
    }
    download_ = download;
    // The pen may go away while its file downloads.
    installClosures();
}

void PenFirmwareUpdateSheet::installClosures()
{
    // Each delegate captures only this weak copy, so the hub keeps no sheet alive.
    const std::weak_ptr<PenFirmwareUpdateSheet*> alive = alive_;
    using platform::postToMainWhileAlive;
    using Self = PenFirmwareUpdateSheet;
    services_.hub.penFWUpgradePerDelegate.set([alive](float percent) {
        postToMainWhileAlive<Self>(alive, [percent](auto& sheet) { sheet.progressReceived(percent); });
    });
    services_.hub.fwUpdateSuccessDelegate.set([alive](bool success) {
        postToMainWhileAlive<Self>(alive, [success](auto& sheet) { sheet.finished(success); });
    });
    services_.hub.fwUpdateStartErrorDelegate.set([alive](int errorCode) {
        postToMainWhileAlive<Self>(alive, [errorCode](auto& sheet) { sheet.startFailed(errorCode); });
    });
    // The delegate fires for any pen; penLost() compares the address.
    services_.hub.penLostDelegate.set([alive](const std::string& mac) {
        postToMainWhileAlive<Self>(alive, [mac](auto& sheet) { sheet.penLost(mac); });
    });
}

void PenFirmwareUpdateSheet::downloadProgress(float percent)
{
    show(flow_.downloadProgress(percent));
}

// Called from within the download's own callback, so its deletion is deferred rather than done
// while its call is still running.
void PenFirmwareUpdateSheet::downloaded(const std::optional<QByteArray>& image)
{
    if (download_)
        download_->deleteLater();
    const auto link = services_.hub.penForMacAddress(request_.mac);
    // The pen is needed only with an image. If it has no link, parser or transport, or is not
    // authorized, the flow is moved to starting so that penLost() ends it as disconnected and
    // closes the sheet with an alert.
    if (image && (!link || !link->parser || !link->transport || !services_.hub.isAuthorized(link->transport))) {
        trace("Pen firmware: the pen is gone; nothing is sent");
        if (flow_.downloaded(true))
            penLost(request_.mac);
        return;
    }
    // False when the flow has already left downloading, for example after a Cancel; without an
    // image it ends as downloadFailed.
    if (!flow_.downloaded(image.has_value()))
        return;
    if (image) {
        const auto* bytes = reinterpret_cast<const std::uint8_t*>(image->constData());
        link->parser->updateFirmwareFirst(pen::ByteSpan(bytes, static_cast<std::size_t>(image->size())),
                                          request_.offer.deviceName, request_.offer.version, true);
        // The timer starts with the start, so a pen that never asks for its first piece also ends
        // the update.
        armSilenceTimer();
    }
    show(true);
}

void PenFirmwareUpdateSheet::progressReceived(float percent)
{
    const bool changed = flow_.progressReceived(percent);
    // Only pieces accepted while the pen is awaited re-arm the timer; pieces after the end do not.
    if (changed)
        armSilenceTimer();
    apply(changed);
}

void PenFirmwareUpdateSheet::finished(bool success)
{
    apply(flow_.finished(success));
}

void PenFirmwareUpdateSheet::startFailed(int errorCode)
{
    apply(flow_.startFailed(errorCode));
}

void PenFirmwareUpdateSheet::silenceElapsed()
{
    trace("Pen firmware: no piece asked for in", PenFirmwareUpdateFlow::silenceLimit.count(), "s; the update ends");
    apply(flow_.silent());
}

void PenFirmwareUpdateSheet::penLost(const std::string& mac)
{
    // The loss of another pen, or of this pen after the end, changes nothing.
    if (mac != request_.mac || !flow_.penLost())
        return;
    stopSilenceTimer();
    // The pen may be lost while its file is still downloading.
    delete download_.data();
    // Kept in a local so that the alert after endSheet does not read the sheet's members.
    shell::Alerts& alerts = services_.alerts;
    // The main view ends the sheets when a pen goes; this one says why first.
    endSheet(shell::SheetResponse::Stop);
    alerts.showAlert(localized(resultKey(PenFirmwareResult::disconnected)));
}

void PenFirmwareUpdateSheet::buttonAction()
{
    // Until the end the button and Esc cancel.
    if (flow_.stage() != Stage::ended)
        return cancel();
    // result() is always set in the ended stage, since only end() sets that stage.
    switch (*flow_.result()) {
    case PenFirmwareResult::success: return endSheet(shell::SheetResponse::OK);
    case PenFirmwareResult::cancelled: return endSheet(shell::SheetResponse::Cancel);
    default: return endSheet(shell::SheetResponse::Abort);
    }
}

void PenFirmwareUpdateSheet::cancel()
{
    // Read before the flow's cancel, which moves the stage to ended.
    const bool downloading = flow_.stage() == Stage::downloading;
    if (!flow_.cancel())
        return;
    if (downloading) {
        // Nothing went to the pen: there is nothing to say.
        delete download_.data();
        endSheet(shell::SheetResponse::Cancel);
        return;
    }
    // After the start, apply() finds a cancelled end with the start sent, sets the cancel flag and
    // leaves the sheet open with Close.
    apply(true);
}

void PenFirmwareUpdateSheet::reject()
{
    // Esc and the window's close follow the button, so during an update they cancel rather than
    // close.
    buttonAction();
}

void PenFirmwareUpdateSheet::armSilenceTimer()
{
    // Stopping first keeps a single timer; each piece pushes the deadline silenceLimit further
    // out.
    stopSilenceTimer();
    silenceTimer_ = services_.scheduler.schedule(PenFirmwareUpdateFlow::silenceLimit,
                                                 [alive = std::weak_ptr(alive_)] {
                                                     // Fails once the destructor has reset alive_.
                                                     const auto sheet = alive.lock();
                                                     if (!sheet)
                                                         return;
                                                     (*sheet)->silenceTimer_.reset();
                                                     (*sheet)->silenceElapsed();
                                                 });
}

void PenFirmwareUpdateSheet::stopSilenceTimer()
{
    // std::exchange clears the id before cancelling, so a second call does nothing.
    if (silenceTimer_)
        services_.scheduler.cancel(*std::exchange(silenceTimer_, std::nullopt));
}

void PenFirmwareUpdateSheet::tellPenToStop()
{
    const auto link = services_.hub.penForMacAddress(request_.mac);
    if (!link || !link->parser)
        return;
    trace("Pen firmware: the pen's next piece reply carries the cancel flag");
    link->parser->setCancelFWUpdate(true);
}

void PenFirmwareUpdateSheet::apply(bool changed)
{
    // Only the event that caused the end acts; later events are refused by the flow and report no
    // change.
    if (changed && flow_.stage() == Stage::ended) {
        stopSilenceTimer();
        // Example: startFailed after the start sets the flag, while finished(true) ends as success
        // and leaves the flag unset.
        if (flow_.stopsThePen())
            tellPenToStop();
    }
    show(changed);
}

void PenFirmwareUpdateSheet::changeEvent(QEvent* event)
{
    // Rewrites the texts for the current stage in the new language.
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    Sheet::changeEvent(event);
}

void PenFirmwareUpdateSheet::show(bool changed)
{
    if (!changed)
        return;
    // The bar is hidden at every end but success, which shows it full.
    progressBar_->setVisible(flow_.stage() != Stage::ended || flow_.result() == PenFirmwareResult::success);
    // Truncated: 42.7 % shows as 42.
    progressBar_->setValue(static_cast<int>(flow_.percent()));
    retranslate();
}

void PenFirmwareUpdateSheet::retranslate()
{
    titleLabel_->setText(localized("PenFirmware_title"));
    const QString version = QString::fromStdString(request_.offer.version);
    switch (flow_.stage()) {
    case Stage::downloading: messageLabel_->setText(localized("PenFirmware_downloading").arg(version)); break;
    case Stage::starting: messageLabel_->setText(localized("PenFirmware_starting")); break;
    case Stage::transferring: messageLabel_->setText(localized("PenFirmware_transferring")); break;
    case Stage::ended: {
        const QString text = localized(resultKey(*flow_.result()));
        switch (*flow_.result()) {
        // The success text takes the offered version, and the startFailed text takes the pen's
        // error code.
        case PenFirmwareResult::success: messageLabel_->setText(text.arg(version)); break;
        case PenFirmwareResult::startFailed: messageLabel_->setText(text.arg(flow_.errorCode())); break;
        default: messageLabel_->setText(text);
        }
        break;
    }
    }
    // Cancel until the end, Close after it.
    button_->setText(localized(flow_.stage() == Stage::ended ? "PenFirmware_close" : "Dialog_Cancel"));
}

} // namespace quorvel::views
