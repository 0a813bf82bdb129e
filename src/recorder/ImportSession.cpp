/*
 * Holds one device import's copied files, filed pen data and counters, and moves the import on as
 * tasks finish. Workers file pen-data reads into two maps under each read's key. After each
 * finished task, checkTransferFinished compares fileFinishedCount with taskTotalCount: one short
 * starts the save step, equal removes the copied pen-data files, clears the state and queues the
 * completion. Display updates are posted to the main thread holding the session weakly. The
 * destructor clears the shared processing flag.
 */
#include "recorder/ImportSession.h"

#include "platform/MainQueue.h"
#include "platform/Trace.h"

#include <system_error>

namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::recorder {
namespace {
// Deletes one file of the import; a failure is traced under the operation's name and ignored.
void removeImportFile(const fs::path& file, const char* operation)
{
    std::error_code error;
    // symlink_status: a link is judged, and removed, as itself, never its target.
    const fs::file_status status = fs::symlink_status(file, error);
    // Because symlink_status does not follow links, only a real folder counts as a directory; it
    // is left in place and traced as is_a_directory.
    if (!error && fs::is_directory(status))
        error = std::make_error_code(std::errc::is_a_directory);
    else if (!error && !fs::remove(file, error) && !error)
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    if (error)
        trace(std::string(operation) + " remove error: " + error.message());
}
} // namespace

std::shared_ptr<ImportSession> ImportSession::create(std::atomic<bool>& isTavoDataProcessing, ImportDisplay& display,
                                                     ImportSteps& steps)
{
    return std::make_shared<ImportSession>(Passkey{}, isTavoDataProcessing, display, steps);
}

ImportSession::ImportSession(Passkey, std::atomic<bool>& isTavoDataProcessing, ImportDisplay& display,
                             ImportSteps& steps)
    : isTavoDataProcessing_(isTavoDataProcessing), display_(display), steps_(steps)
{
}

ImportSession::~ImportSession()
{
    // However the import ends, synchronisation may run again.
    isTavoDataProcessing_ = false;
}

PenDataOutcome ImportSession::readPenDataFile(const fs::path& path)
{
    // Progress restarts at 0 for each file; the queued view update shows whatever the field holds
    // when the main thread runs it.
    dataTransferProgress = 0;
    updateProgressView();
    return filePenData(recorder::readPenDataFile(path, readBuffer_));
}

PenDataOutcome ImportSession::filePenData(PenDataRead read)
{
    bool filed = true;
    // try_emplace leaves an existing entry untouched and answers false then. Outcomes other than
    // Stroke and Dot are returned unchanged.
    if (read.outcome == PenDataOutcome::Stroke)
        filed = offlineStrokeDataDict.try_emplace(read.key, std::move(read.strokes)).second;
    else if (read.outcome == PenDataOutcome::Dot)
        filed = offlineDotDataDict.try_emplace(read.key, std::move(read.dotFile)).second;
    if (filed)
        return read.outcome;
    // Two files for one note and pen: which one the device meant cannot be told.
    trace("Pen data key is filed already: " + read.key);
    return PenDataOutcome::DuplicateKey;
}

void ImportSession::checkTransferFinished()
{
    updateTransferCountText();
    // Before the first finished task, or after a cancel, only the count refresh above happens.
    if (isCancelled() || fileFinishedCount == 0)
        return;
    // Example: with taskTotalCount 7, the sixth finished task starts the save step once; the flag
    // keeps a repeated call at 6 from starting it again, and the seventh, the save step counting
    // itself, reaches the completion below.
    if (fileFinishedCount == taskTotalCount - 1 && !isTavoDataTransferFinished) {
        isTavoDataTransferFinished = true;
        steps_.offlineStorkeAndDotDataSynchronization();
        return;
    }
    if (fileFinishedCount != taskTotalCount || !isTavoDataTransferFinished)
        return;
    // The copies are removed before resetTransferState empties this list.
    for (const fs::path& copy : offlineDataURLArrayForCancelTransfer)
        removePenOfflineDataFileAtAppSandBox(copy);
    platform::postToMain([weak = weak_from_this()] {
        // A cancel between here and then must not reach the wipe of the device.
        if (const auto session = weak.lock(); session && !session->isCancelled())
            session->steps_.showTransferComplete();
    });
    // Cleared at once on this thread, while the completion itself still waits in the main queue.
    resetTransferState();
}

void ImportSession::resetTransferState()
{
    // The counters, the audio lists, the stored keys and the processing flag are left as they are.
    files.clear();
    fileNameArray.clear();
    offlineStrokeDataDict.clear();
    offlineDotDataDict.clear();
    exportSessionArray.clear();
    offlineDataURLArrayForCancelTransfer.clear();
    audioFileURLArrayForCancelTransfer.clear();
}

void ImportSession::removePenOfflineDataFileAtAppSandBox(const fs::path& file) const
{
    trace("remove pen offlineData url: " + file.string());
    removeImportFile(file, "removePenOfflineDataFileAtAppSandBox");
}

void ImportSession::removeAudioDataFileAtAppSandBox(const fs::path& file) const
{
    trace("remove audioFile URL: " + file.string());
    removeImportFile(file, "removeAudioDataFileAtAppSandBox");
}

template <typename Show>
void ImportSession::display(Show show)
{
    // Values are read when the main thread runs this, not when it is queued, and a session
    // destroyed by then shows nothing.
    platform::postToMain([weak = weak_from_this(), show = std::move(show)] {
        if (const auto session = weak.lock())
            show(*session, session->display_);
    });
}

void ImportSession::updateProgressView()
{
    display([](const ImportSession& session, ImportDisplay& view) {
        // With 42 the bar gets 42 and the text "42 %".
        view.showProgress(session.dataTransferProgress, std::to_string(session.dataTransferProgress) + " %");
    });
}

void ImportSession::updateTransferCountText()
{
    display([](const ImportSession& session, ImportDisplay& view) {
        // With 3 of 7 tasks finished the text reads "3 / 7".
        view.showTransferCount(std::to_string(session.fileFinishedCount) + " / " +
                               std::to_string(session.taskTotalCount));
    });
}

void ImportSession::setStatusText(std::string key)
{
    display([key = std::move(key)](const ImportSession&, ImportDisplay& view) { view.showStatus(key); });
}

void ImportSession::setTavoDataProcessing(bool processing)
{
    isTavoDataProcessing_ = processing;
}

void ImportSession::cancel()
{
    // The flag is atomic, so workers may read it while this sets it; nothing clears it again.
    cancelled_ = true;
}

bool ImportSession::isCancelled() const
{
    return cancelled_;
}

} // namespace quorvel::recorder
