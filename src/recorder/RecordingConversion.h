#pragma once

#include "platform/Clock.h"
#include "recorder/ImportSession.h"
#include "recorder/RecordingAlerts.h"
#include "recorder/device/RecordingHeader.h"
#include "recorder/device/RecordingNames.h"
#include "recorder/import/HeldRecordings.h"
#include "recorder/media/ExportProgressPoll.h"
#include "recorder/media/RecordingExportQueue.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::recorder {

struct RecordingSession;

// Turns an import's recordings into m4a files in the account's recording folder: each standalone
// recording on its own, then each recording session joined end to end, one export at a time on the
// "recording_export_queue" worker. Works on the import session's fields on the main thread, counts
// finished recordings, keeps a TavoAudioData per file for the linking and hands every output to the
// cancel list before it can appear. A recording or session whose m4a the folder holds already was
// imported by a run that was stopped before it wiped the device: that m4a stands in for it, unconverted
// and kept by a cancel. It does only when its name gives the same readable start and it runs as long
// as what the device holds from that start, within 10 ms, or longer for a session whose newest member
// on the device says more follow (a wipe takes a session's newest members first). Otherwise the
// recording gets a new m4a beside it: a second copy, never a lost recording.
// Nothing starts once the import is cancelled; results that come back after this object is gone are
// dropped.
class RecordingConversion {
public:
    RecordingConversion(std::shared_ptr<ImportSession> session, RecordingExporter& exporter,
                        RecordingAlerts& alerts, platform::Scheduler& scheduler,
                        RandomDigit randomDigit = systemRandomDigit);
    ~RecordingConversion();  // cancels the running export
    RecordingConversion(const RecordingConversion&) = delete;
    RecordingConversion& operator=(const RecordingConversion&) = delete;

    // The m4a files the recording folder holds; before the recordings are queued.
    void setHeldRecordings(HeldRecordings held) { held_ = std::move(held); }
    // Queues one device recording: its start from its name, its new m4a name, its planned output.
    void addRecording(const std::filesystem::path& deviceFile);
    // Converts the queued recordings, then joins the sessions; once per import.
    void start();

    // Blocks until the worker has run everything handed to it so far; its results may still wait
    // on the main queue. Never while an export waits for something only the main thread does.
    void waitUntilIdle() { queue_.waitUntilIdle(); }

private:
    // The export in hand as the import sees it (cancel) and as the worker sees it (progress, cancel).
    class RunningExport final : public ExportHandle, public ExportControl {
    public:
        void cancel() override { ExportControl::cancel(); }
    };

    // One recording after another.
    void audioConverter(const AudioConversionEntry& entry);
    void handleRecordingHeader(const AudioConversionEntry& entry, const RecordingHeader& header);
    void exportRecording(const AudioConversionEntry& entry, const DurationProbe& probe);
    void handleAudioExportCompletion(const ExportResult& result, const std::filesystem::path& output);
    void recordingConverted(const std::string& name);
    void startNextAudioConversion(const std::string& finished);
    void leaveConversionGroup();

    // Then one session after another.
    void convertContiniousAudioFiles();
    void continiousAudioConverter(RecordingSession session);
    void exportSession(RecordingSession session, const DurationProbe& probe);
    void handleSessionExportCompletion(const ExportResult& result, const RecordingSession& session);
    void sessionJoined(const RecordingSession& session);
    void startNextSessionConversion(const RecordingSession& finished);
    std::optional<RecordingSession> prepareSession();

    // Shared by both.
    void showConversionStart();
    void beginExport(const std::string& tracePrefix, const std::string& name);
    void endExport();
    void exportFailed(const ExportFailure& failure);
    bool stopped() const;
    // Finding the held m4a that stands for a recording or a session: its name, or none. Never for a
    // start that cannot be read ("" here). It runs as long as the device's `seconds`, or longer where
    // `mayRunLonger` (a session the device holds only the start of). Answers at once when nothing is
    // held for the start, else once the held files' running times are known; not at all once the
    // import is cancelled.
    using HeldAnswer = std::function<void(std::optional<std::string>)>;
    void findHeldCopy(const std::string& startText, double seconds, bool mayRunLonger, HeldAnswer answer);
    void probeHeldCopies(std::vector<std::string> candidates, double seconds, bool mayRunLonger,
                         HeldAnswer answer);
    // The held m4a stands in for `made`, which then never appears: a cancel has nothing of it to remove.
    void keepHeldCopyFor(const std::string& made);

    std::shared_ptr<ImportSession> session_;
    RecordingAlerts& alerts_;
    platform::Scheduler& scheduler_;
    RandomDigit randomDigit_;
    HeldRecordings held_;
    std::shared_ptr<RunningExport> running_;
    std::unique_ptr<ExportProgressPoll> poll_;
    bool started_ = false;
    bool handedOver_ = false;
    RecordingExportQueue queue_;  // last: its worker stops first
};

} // namespace quorvel::recorder
