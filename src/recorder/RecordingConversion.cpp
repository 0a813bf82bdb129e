/*
 * Converts the device's recordings one after another into m4a files in the import's recording
 * folder. addRecording queues each with a generated name and lists its output for cancel clean-up.
 * start takes the head of the queue and reads its header; by its kind the recording fails, raises
 * an alert, is filed as part of a continuing session, or is measured and exported unless a held
 * copy is found. Each finished recording is erased from the head before the next starts, and the
 * end of the queue or a failure hands over once to the continuing-session step. A cancelled
 * session stops every step at its next check.
 */
#include "recorder/RecordingConversion.h"

#include "platform/Trace.h"
#include "recorder/device/NumberText.h"

#include <algorithm>
#include <cerrno>

namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::recorder {

RecordingConversion::RecordingConversion(std::shared_ptr<ImportSession> session, RecordingExporter& exporter,
                                         RecordingAlerts& alerts, platform::Scheduler& scheduler,
                                         RandomDigit randomDigit)
    : session_(std::move(session))
    , alerts_(alerts)
    , scheduler_(scheduler)
    , randomDigit_(std::move(randomDigit))
    , queue_(exporter)
{
}

RecordingConversion::~RecordingConversion()
{
    if (running_)
        running_->cancel();
}

void RecordingConversion::addRecording(const fs::path& deviceFile)
{
    const std::string name = m4aFileName(recordingStartTime(deviceFile.filename().string()), randomDigit_);
    // Without a destination folder, no output is listed for clean-up, though the recording is
    // still queued.
    if (session_->tavoPenDataDestinationURL)
        session_->audioFileURLArrayForCancelTransfer.push_back(*session_->tavoPenDataDestinationURL / name);
    session_->audioURLArrayForLoopAudioConverter.push_back({deviceFile, name});
}

void RecordingConversion::start()
{
    // started_ lets start run only once, and a cancelled import starts nothing.
    if (started_ || stopped())
        return;
    started_ = true;
    // With no recordings the conversion hands over at once.
    if (session_->audioURLArrayForLoopAudioConverter.empty())
        leaveConversionGroup();
    else
        audioConverter(session_->audioURLArrayForLoopAudioConverter.front());
}

bool RecordingConversion::stopped() const
{
    return session_->isCancelled();
}

// ---- One recording after another -------------------------------------------------------------

void RecordingConversion::audioConverter(const AudioConversionEntry& entry)
{
    showConversionStart();
    // The entry is copied into the callback because the queue head it refers to is erased before
    // the next recording starts.
    queue_.readHeader(entry.audioFileURL,
                      [this, entry](RecordingHeader header) { handleRecordingHeader(entry, header); });
}

void RecordingConversion::handleRecordingHeader(const AudioConversionEntry& entry, const RecordingHeader& header)
{
    // A header that arrives after a cancel is dropped, which also ends the chain of recordings.
    if (stopped())
        return;
    switch (header.kind) {
    case RecordingHeader::Kind::cannotOpen:
        // An unreadable recording raises the retry alert with its error and hands over without
        // converting the rest of the queue.
        exportFailed({header.error, "cannot open " + entry.audioFileURL.string()});
        leaveConversionGroup();
        return;
    case RecordingHeader::Kind::empty:
        // The import ends here: the alert's dismissal ends the sheet.
        alerts_.showAudioFileSizeErrorAlert();
        return;
    case RecordingHeader::Kind::member: {
        // A continuing-session recording is grouped under its session code with its sequence
        // number and whether it ends the session, and is not exported here; its planned output
        // leaves the cancel list because no file is written for it.
        session_->continiousAudioFileDict[header.sessionCode].push_back(TavoAudioHeaderData{
            header.sessionCode, header.sequenceNumber, header.isEndOfSession(), entry.savedFileName,
            entry.audioFileURL});
        if (session_->tavoPenDataDestinationURL)
            std::erase(session_->audioFileURLArrayForCancelTransfer,
                       *session_->tavoPenDataDestinationURL / entry.savedFileName);
        startNextAudioConversion(entry.savedFileName + " is in sequence. converting cancelled.");
        return;
    }
    case RecordingHeader::Kind::standalone:
        // Only a standalone recording is measured and exported.
        queue_.probeDuration({entry.audioFileURL},
                             [this, entry](DurationProbe probe) { exportRecording(entry, probe); });
        return;
    }
}

void RecordingConversion::exportRecording(const AudioConversionEntry& entry, const DurationProbe& probe)
{
    if (stopped())
        return;
    // A missing length reports the probe's failure, and a missing folder reports ENOENT; either
    // way the rest of the queue is skipped.
    if (!probe.seconds || !session_->tavoPenDataDestinationURL) {
        exportFailed(probe.seconds ? ExportFailure{ENOENT, "no recording folder"} : probe.failure);
        leaveConversionGroup();
        return;
    }
    const double seconds = *probe.seconds;
    // A name whose start cannot be read is searched with an empty start text.
    const std::string startText =
        readableStartOfName(entry.savedFileName) ? startTextOfName(entry.savedFileName) : std::string();
    findHeldCopy(startText, seconds, /*mayRunLonger=*/false, [this, entry, seconds](std::optional<std::string> held) {
        // When a held copy is found its name is recorded instead of the new one; the length goes
        // in as milliseconds, e.g. 12.5 s gives 12500.0.
        const std::string name = held.value_or(entry.savedFileName);
        session_->audioFileDataArray.push_back({name, startTextOfName(name), roundedText(seconds * 1000.0)});
        if (held) {
            trace("imported before, not converted again:", name);
            keepHeldCopyFor(entry.savedFileName);
            recordingConverted(name);
            return;
        }
        const fs::path output = *session_->tavoPenDataDestinationURL / name;
        // beginExport sets running_ before exportM4a receives it, so the export can be polled and
        // cancelled.
        beginExport("===> ", name);
        queue_.exportM4a({entry.audioFileURL}, output, running_,
                         [this, output](ExportResult result) { handleAudioExportCompletion(result, output); });
    });
}

void RecordingConversion::handleAudioExportCompletion(const ExportResult& result, const fs::path& output)
{
    // The handle is saved before endExport clears running_, so a completed export can still be
    // erased from the session's list.
    const auto finished = running_;
    endExport();
    // A file completed after a cancel is removed here and the chain goes no further.
    if (result.status == ExportResult::Status::completed && stopped()) {
        // Finished just as the import was cancelled: its clean-up may have run already.
        session_->removeAudioDataFileAtAppSandBox(output);
        return;
    }
    switch (result.status) {
    case ExportResult::Status::completed:
        std::erase(session_->exportSessionArray, finished);
        recordingConverted(output.filename().string());
        return;
    case ExportResult::Status::failed:
        exportFailed(result.failure);
        // A failure or a cancel clears every listed export handle; a cancel hands over nothing, so
        // the conversion stops there.
        session_->exportSessionArray.clear();
        leaveConversionGroup();
        return;
    case ExportResult::Status::cancelled:
        session_->exportSessionArray.clear();
        return;
    }
}

void RecordingConversion::recordingConverted(const std::string& name)
{
    // The bar is shown full and the count raised before the completion check, which may then start
    // the save step or the completion.
    session_->dataTransferProgress = 100;
    session_->updateProgressView();
    session_->fileFinishedCount += 1;
    session_->checkTransferFinished();
    startNextAudioConversion(name + " converting is completed!!!!!!!");
}

void RecordingConversion::startNextAudioConversion(const std::string& finished)
{
    trace(finished);
    auto& queued = session_->audioURLArrayForLoopAudioConverter;
    // The head is the recording just handled; it is erased even after a cancel, but no next one
    // starts then.
    if (!queued.empty())
        queued.erase(queued.begin());
    if (stopped())
        return;
    if (queued.empty())
        leaveConversionGroup();
    else
        audioConverter(queued.front());
}

void RecordingConversion::leaveConversionGroup()
{
    // handedOver_ lets the continuing-session step run only once, whichever path gets here first;
    // after a cancel it does not run.
    if (handedOver_ || stopped())
        return;
    handedOver_ = true;
    convertContiniousAudioFiles();
}

// ---- Shared by both ---------------------------------------------------------------------------

void RecordingConversion::showConversionStart()
{
    session_->setStatusText("Tavo_transcribing_AudioData");
    session_->dataTransferProgress = 0;
    session_->updateProgressView();
}

void RecordingConversion::beginExport(const std::string& tracePrefix, const std::string& name)
{
    // Each export gets a new handle, listed in the session so the import can stop it, and a poll
    // whose callback writes the percent into the progress bar.
    running_ = std::make_shared<RunningExport>();
    session_->exportSessionArray.push_back(running_);
    poll_ = std::make_unique<ExportProgressPoll>(scheduler_, running_, tracePrefix, name, [this](int percent) {
        session_->dataTransferProgress = percent;
        session_->updateProgressView();
    });
}

void RecordingConversion::endExport()
{
    poll_.reset();
    running_.reset();
}

void RecordingConversion::exportFailed(const ExportFailure& failure)
{
    const std::string code = exportFailureCode(failure);
    trace("export failed:", code, failure.message);
    alerts_.showRequestRetryAlert(code);
}

} // namespace quorvel::recorder
