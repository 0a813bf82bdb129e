// The session half of the recording conversion: once every recording is handled, the filed
// session members are joined, one session after another.
#include "recorder/RecordingConversion.h"

#include "platform/Trace.h"
#include "recorder/device/NumberText.h"
#include "recorder/device/RecordingSessions.h"

#include <cerrno>

namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::recorder {

// When no session is left, prepareSession answers none and the conversion ends here, with nothing
// started.
void RecordingConversion::convertContiniousAudioFiles()
{
    trace("===== convertContiniousAudioFiles");
    if (auto session = prepareSession())
        continiousAudioConverter(std::move(*session));
}

std::optional<RecordingSession> RecordingConversion::prepareSession()
{
    // A missing session means every filed session has been joined, so no name, output or cancel
    // entry is made for it.
    auto session = nextRecordingSession(session_->continiousAudioFileDict);
    if (!session)
        return std::nullopt;
    // The name comes from the session's start time as a decimal text, plus a random digit.
    session->fullFileName = m4aFileName(decimalText(session->startTime), randomDigit_);
    if (session_->tavoPenDataDestinationURL) {
        session->output = *session_->tavoPenDataDestinationURL / session->fullFileName;
        // The output joins the cancel list before any export runs, so a cancel can remove a partly
        // written file. Without a recording folder the output stays empty, and exportSession fails
        // the session with ENOENT.
        session_->audioFileURLArrayForCancelTransfer.push_back(session->output);
    }
    return session;
}

void RecordingConversion::continiousAudioConverter(RecordingSession session)
{
    showConversionStart();
    RecordingExportQueue::Sources sources;
    for (const TavoAudioHeaderData& member : session.members)
        sources.push_back(member.audioFileURL);
    // All members are probed in one call, so probe.seconds is the running time of the joined
    // session that exportSession records.
    queue_.probeDuration(std::move(sources), [this, session = std::move(session)](DurationProbe probe) {
        exportSession(session, probe);
    });
}

void RecordingConversion::exportSession(RecordingSession session, const DurationProbe& probe)
{
    if (stopped())
        return;
    // A failure clears exportSessionArray and starts no next session, so the sessions after this
    // one stay unjoined.
    if (!probe.seconds || session.output.empty()) {
        exportFailed(probe.seconds ? ExportFailure{ENOENT, "no recording folder"} : probe.failure);
        session_->exportSessionArray.clear();
        return;
    }
    const double seconds = *probe.seconds;
    // An unreadable start becomes "", so findHeldCopy answers none at once and the session is
    // joined afresh.
    const std::string startText = session.startIsReadable ? decimalText(session.startTime) : std::string();
    const bool moreFollow = session.moreFollow;
    auto joinUnlessHeld = [this, session = std::move(session), seconds](std::optional<std::string> held) mutable {
        if (held) {
            // The planned output will never be written, so it leaves the cancel list. The session
            // then takes the held name, in the same folder.
            keepHeldCopyFor(session.fullFileName);
            session.fullFileName = *held;
            session.output = session.output.parent_path() / *held;
        }
        // The session covers the summed running time of its members from the earliest start.
        session_->audioFileDataArray.push_back(
            {session.fullFileName, decimalText(session.startTime), roundedText(seconds * 1000.0)});
        if (held) {
            trace("imported before, not joined again:", session.fullFileName);
            // A held copy counts its members and moves on without an export.
            sessionJoined(session);
            return;
        }
        beginExport("~~~~~~~~~~~> ", session.fullFileName);
        RecordingExportQueue::Sources sources;
        for (const TavoAudioHeaderData& member : session.members)
            sources.push_back(member.audioFileURL);
        const fs::path output = session.output;
        queue_.exportM4a(std::move(sources), output, running_,
                         [this, session = std::move(session)](ExportResult result) {
                             handleSessionExportCompletion(result, session);
                         });
    };
    findHeldCopy(startText, seconds, moreFollow, std::move(joinUnlessHeld));
}

void RecordingConversion::handleSessionExportCompletion(const ExportResult& result, const RecordingSession& session)
{
    // running_ is copied before endExport, so the handle erased from exportSessionArray is the one
    // this export ran under.
    const auto finished = running_;
    endExport();
    // The export finished after the import was cancelled. The new file is removed and nothing is
    // counted.
    if (result.status == ExportResult::Status::completed && stopped()) {
        session_->removeAudioDataFileAtAppSandBox(session.output);
        return;
    }
    switch (result.status) {
    case ExportResult::Status::completed:
        std::erase(session_->exportSessionArray, finished);
        sessionJoined(session);
        return;
    case ExportResult::Status::failed:
        exportFailed(result.failure);
        session_->exportSessionArray.clear();
        return;
    // A cancelled export raises no alert and starts no next session.
    case ExportResult::Status::cancelled:
        session_->exportSessionArray.clear();
        return;
    }
}

void RecordingConversion::sessionJoined(const RecordingSession& session)
{
    session_->dataTransferProgress = 100;
    session_->updateProgressView();
    // Finished files are counted per member: a session of three recordings adds 3.
    session_->fileFinishedCount += static_cast<int>(session.members.size());
    session_->checkTransferFinished();
    startNextSessionConversion(session);
}

void RecordingConversion::startNextSessionConversion(const RecordingSession& finished)
{
    trace("session joined:", finished.sessionCode);
    // The joined session leaves the dictionary before the stop check, so the next prepareSession
    // cannot pick it again.
    removeJoinedSession(session_->continiousAudioFileDict, finished);
    if (stopped())
        return;
    if (auto next = prepareSession())
        continiousAudioConverter(std::move(*next));
}

} // namespace quorvel::recorder
