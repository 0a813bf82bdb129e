/*
 * Runs one import and keeps ImportSheetFlow, the session and the view in step. The constructor
 * wires the session, conversion, save step and run together, and the controller serves as their
 * display, step and alert sinks. start and copyAndParse hand the device folder to the run, which
 * calls back into the progress methods, offlineStorkeAndDotDataSynchronization,
 * showTransferComplete or one of the alerts. Every way of ending passes through endImport, where
 * ImportSheetFlow::end lets the view hear importEnded at most once. alive_ is a shared token that
 * asynchronous callbacks and modal alerts check through weak pointers, because the controller can
 * be destroyed while an alert runs the event loop.
 */
#include "recorder/sheet/ImportController.h"

#include "platform/Trace.h"
#include "recorder/RecordingConversion.h"
#include "recorder/import/SaveStep.h"
#include "shell/Localization.h"
#include "shell/Settings.h"
#include "shell/window/Alerts.h"
#include "shell/window/Sheet.h"
#include "store/files/FileManagerHelper.h"

#include <QUrl>

namespace fs = std::filesystem;
using quorvel::platform::trace;
using quorvel::shell::localized;
using quorvel::shell::SheetResponse;

namespace quorvel::recorder {

ImportController::ImportController(DataTransferServices services)
    : services_(std::move(services)), alive_(std::make_shared<ImportController*>(this))
{
    session_ = ImportSession::create(services_.isTavoDataProcessing, *this, *this);
    // The recording folder is read once, here; later changes to the setting do not reach this
    // import.
    session_->tavoPenDataDestinationURL = shell::tavoPenDataDestination(services_.defaults);
    // The cast selects the RecordingAlerts base, since the controller implements several alert
    // interfaces.
    conversion_ = std::make_unique<RecordingConversion>(session_, services_.exporter, static_cast<RecordingAlerts&>(*this),
                                                       services_.scheduler);
    saveStep_ = std::make_unique<SaveStep>(session_, services_.writer, shell::lastLoginAccountOrGuest(services_.defaults));
    run_ = ImportRun::create(session_, *conversion_, *this, services_.stagingParent, services_.notifications);
    // The observer's callback locks alive_ before it touches the controller.
    checksumObserver_ = platform::ScopedObserver(
        services_.notifications, checkSumErrorDetectorNotification,
        [alive = std::weak_ptr(alive_)](const platform::Notification&) {
            if (const auto self = alive.lock())
                (*self)->showCheckSumErrorAlert();
        });
}

ImportController::~ImportController()
{
    // The observer goes first so no checksum notification reaches a controller that is being torn
    // down.
    checksumObserver_.reset();
    if (flow_.state() != ImportSheetFlow::State::Ended) {
        trace("disappear~~~");
        cleanUp();
    }
    // The synchronisation flag is cleared whether or not the import ended.
    session_->setTavoDataProcessing(false);
    alive_.reset();
    if (view_)
        view_->importGone();
}

void ImportController::setZorStorageInfoData(std::optional<store::ZorStorageInfoData> volume)
{
    session_->zorStorageInfoData = std::move(volume);
}

void ImportController::setView(ImportView* view)
{
    view_ = view;
}

// A modal alert runs the event loop, and during it the owner may destroy the controller, which
// resets alive_. If this returns false, the caller must not touch any member.
bool ImportController::survives(const std::function<void()>& alert)
{
    const std::weak_ptr alive(alive_);
    alert();
    return !alive.expired();
}

void ImportController::start()
{
    // Only the first call, from Made, does anything.
    if (flow_.state() != ImportSheetFlow::State::Made)
        return;
    // From now until the import ends, no synchronisation run starts.
    session_->setTavoDataProcessing(true);
    copyAndParse();
}

void ImportController::copyAndParse()
{
    const bool hasVolume = session_->zorStorageInfoData.has_value();
    const bool hasFolder = session_->tavoPenDataDestinationURL.has_value();
    if (!hasVolume)
        trace("zorStorageInfoData is missing");
    if (!hasFolder)
        trace("tavoPenDataDestination is missing");
    // With a missing volume or folder the flow becomes Idle: nothing is copied, and Cancel remains
    // the only way out.
    if (flow_.appeared(hasVolume && hasFolder) != ImportSheetFlow::State::Running)
        return;
    // The destination is created before the run writes into it.
    store::FileManagerHelper().createDirectoryIfNeeded(*session_->tavoPenDataDestinationURL);
    trace("==================== copy and parse ====================");
    // filePath is a URL; the run receives a local path.
    run_->copyAndParseDirectoryItem(QUrl(session_->zorStorageInfoData->filePath).toLocalFile().toStdString());
}

bool ImportController::askToCancel()
{
    if (!flow_.cancelAsked())
        return false;
    trace("Data Transfer Cancelled");
    return true;
}

void ImportController::cancelAnswered(bool cancel)
{
    if (cancel) {
        // Not when the import ended by another alert while the question was up.
        if (flow_.cancelConfirmed()) {
            cleanUp();
            endImport(SheetResponse::Cancel);
        }
    } else if (flow_.cancelDeclined()) {
        showTransferComplete();  // it came while the question was up
    }
}

void ImportController::confirm()
{
    if (flow_.canConfirm())
        endImport(SheetResponse::OK);
}

void ImportController::cleanUp()
{
    // Cancelled first: nothing of this import starts or completes after this.
    session_->cancel();
    // Running exports are cancelled before the partial files are removed, so none of them writes
    // again afterwards.
    for (const auto& running : session_->exportSessionArray)
        running->cancel();
    for (const fs::path& copy : session_->offlineDataURLArrayForCancelTransfer)
        session_->removePenOfflineDataFileAtAppSandBox(copy);
    for (const fs::path& output : session_->audioFileURLArrayForCancelTransfer)
        session_->removeAudioDataFileAtAppSandBox(output);
    session_->resetTransferState();
}

void ImportController::endImport(SheetResponse response)
{
    // A second end, from another alert or a late answer, is ignored here.
    if (!flow_.end())
        return;
    session_->setTavoDataProcessing(false);
    if (view_)
        view_->importEnded(response);
}

void ImportController::showCheckSumErrorAlert()
{
    if (flow_.state() == ImportSheetFlow::State::Ended || !session_->isCancelled())
        return;  // not this import
    trace("CheckSum error!!!!");
    if (!survives([&alerts = services_.alerts] { alerts.showConfirmAlert(localized("Tavo_dataTransferError_checksum")); }))
        return;
    // Cleanup runs only if the controller survived the alert.
    cleanUp();
    endImport(SheetResponse::Cancel);
}

void ImportController::showDataIsEmptyAlert()
{
    // An empty device ends with OK and skips the cleanup, since nothing was copied.
    if (survives([&alerts = services_.alerts] { alerts.showAlert(localized("Dialog_Tavo_dataIsEmpty")); }))
        endImport(SheetResponse::OK);
}

void ImportController::showStagingFailedAlert(int error)
{
    // The errno is the code: it tells a full cache folder from one that is not the user's.
    endWithRetryAlert(QString::number(error));
}

void ImportController::showProgress(int percent, const std::string& text)
{
    if (view_)
        view_->showProgress(percent, text);
}

void ImportController::showTransferCount(const std::string& text)
{
    if (view_)
        view_->showTransferCount(text);
}

void ImportController::showStatus(const std::string& key)
{
    if (view_)
        view_->showStatus(key);
}

void ImportController::offlineStorkeAndDotDataSynchronization()
{
    // The save step runs whatever the flow answers.
    flow_.saveStarted();
    saveStep_->offlineStorkeAndDotDataSynchronization();
}

void ImportController::showTransferComplete()
{
    // While the cancel question is up, the flow keeps the completion for after the answer.
    if (!flow_.completed())
        return;
    // deviceKept stays false until the wipe reports its outcome.
    warnings_ = {false, session_->skippedStrokeCount, session_->alreadyStoredStrokeCount, run_->penDataFilesKept()};
    if (view_) {
        view_->showCompleteView(QString::fromStdString(session_->tavoPenDataDestinationURL->string()));
        view_->showWarnings(warnings_);
        view_->setConfirmEnabled(false);  // until the device is wiped
    }
    // The wipe is asynchronous; its callback reaches the controller only while alive_ still holds
    // it.
    run_->deleteTavoRootDirectory(services_.mounts, [alive = std::weak_ptr(alive_)](WipeOutcome outcome) {
        if (const auto self = alive.lock())
            (*self)->showWipeOutcome(outcome);
    });
}

void ImportController::showWipeOutcome(const WipeOutcome& outcome)
{
    // Confirm is enabled whether the wipe was refused or not; a refusal only adds the warning.
    warnings_.deviceKept = outcome.refused;
    if (view_) {
        view_->showWarnings(warnings_);
        view_->setConfirmEnabled(true);
    }
}

void ImportController::showRequestRetryAlert(const std::string& code)
{
    shell::removeAllAttachedSheets();  // spares the import sheet
    // Stalled still offers Cancel but never reaches Complete, so this alert leaves the sheet open
    // until the user cancels.
    flow_.stalled();
    // The "%@" placeholder is replaced by the code.
    services_.alerts.showAlert(localized("Tavo_dataTransferError_requestRetry").replace(QLatin1String("%@"),
                                                                                      QString::fromStdString(code)));
}

void ImportController::showAudioFileSizeErrorAlert()
{
    endWithRetryAlert(QStringLiteral("Audio File Size Error"));
}

// Used by the staging and audio size failures. Example: a staging error of 5 shows the code "5",
// then the import is cleaned up and ends as a cancel.
void ImportController::endWithRetryAlert(const QString& code)
{
    if (!survives([&alerts = services_.alerts, code] {
            alerts.showAlert(localized("Tavo_dataTransferError_requestRetry").replace(QLatin1String("%@"), code));
        }))
        return;
    cleanUp();
    endImport(SheetResponse::Cancel);
}

} // namespace quorvel::recorder
