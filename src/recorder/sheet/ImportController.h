#pragma once

#include "platform/NotificationCenter.h"
#include "recorder/ImportSession.h"
#include "recorder/RecordingAlerts.h"
#include "recorder/import/ImportRun.h"
#include "recorder/sheet/ImportSheetFlow.h"
#include "shell/ServiceConstants.h"

#include <QString>

#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>

namespace quorvel::platform {
class Scheduler;
class UserDefaults;
}
namespace quorvel::shell {
class Alerts;
}

namespace quorvel::recorder {

class RecordingConversion;
class RecordingExporter;
class SaveStep;
class StrokeWriter;

// What the completion view tells besides the folder.
struct ImportWarnings {
    bool deviceKept = false;       // nothing was wiped: not everything was saved safely
    int skippedStrokes = 0;        // strokes without dots
    int alreadyStoredStrokes = 0;  // strokes the account held already
    int penDataFilesKept = 0;      // pen-data files that stored nothing stay on the device
};

// What an import works with; every reference outlives the import.
struct DataTransferServices {
    const platform::UserDefaults& defaults;  // the recording folder and the signed-in account
    platform::NotificationCenter& notifications;  // the run's posts, and the checksum alert's cue
    std::atomic<bool>& isTavoDataProcessing;  // the synchronisation engine's
    RecordingExporter& exporter;
    platform::Scheduler& scheduler;
    StrokeWriter& writer;
    shell::Alerts& alerts;
    std::filesystem::path stagingParent;  // the user's cache folder
    ImportRun::MountList mounts;          // the system's mounts, asked before the wipe
};

// What shows an import: the import sheet. It shows and decides nothing. Main thread.
class ImportView : public ImportDisplay {
public:
    virtual void showCompleteView(const QString& folder) = 0;
    virtual void showWarnings(const ImportWarnings& warnings) = 0;
    // Confirm waits for the device's wipe.
    virtual void setConfirmEnabled(bool enabled) = 0;
    // Once: the import ended with the response its owner acts on.
    virtual void importEnded(shell::SheetResponse response) = 0;
    // The import went with its owner before it ended: there is nothing left to show.
    virtual void importGone() = 0;
};

// One import from the recording device, owned by the device panel and shown by the import sheet:
// it runs from the moment its view first appears, keeps the synchronisation off until it ends, and
// ends with OK after Confirm or an empty device, with Cancel otherwise. Its decisions are
// ImportSheetFlow's; the work is the run's, the conversion's and the save step's. Main thread.
class ImportController final : private ImportDisplay,
                               private ImportSteps,
                               private RecordingAlerts,
                               private ImportRunAlerts {
public:
    // Reads the recording folder ("tavoPenDataDestination") and the signed-in account now.
    explicit ImportController(DataTransferServices services);
    ~ImportController() override;  // an import that never ended cleans up as a cancel does
    ImportController(const ImportController&) = delete;
    ImportController& operator=(const ImportController&) = delete;

    // The device volume to import from; before the import starts.
    void setZorStorageInfoData(std::optional<store::ZorStorageInfoData> volume);
    // The view that shows the import from now on; null when it goes.
    void setView(ImportView* view);

    ImportSheetFlow::State state() const { return flow_.state(); }
    bool canConfirm() const { return flow_.canConfirm(); }
    // Where the import's questions and failures are put, its sheet's included.
    shell::Alerts& alerts() const { return services_.alerts; }

    // The view has appeared; only the first time starts the import.
    void start();
    // The user asks to cancel: true when the question is to be put now. Until it is answered the
    // import goes on, but its completion waits.
    bool askToCancel();
    void cancelAnswered(bool cancel);
    void confirm();

private:
    void copyAndParse();
    void cleanUp();
    void endImport(shell::SheetResponse response);
    void showCheckSumErrorAlert();
    void showWipeOutcome(const WipeOutcome& outcome);
    // Whether this import still lives after a modal alert, which runs the event loop.
    bool survives(const std::function<void()>& alert);
    // The retry alert with `code`, then the import ends as a cancel.
    void endWithRetryAlert(const QString& code);

    // ImportDisplay: passed on to the view
    void showProgress(int percent, const std::string& text) override;
    void showTransferCount(const std::string& text) override;
    void showStatus(const std::string& key) override;
    // ImportSteps
    void offlineStorkeAndDotDataSynchronization() override;
    void showTransferComplete() override;
    // RecordingAlerts
    void showRequestRetryAlert(const std::string& code) override;
    void showAudioFileSizeErrorAlert() override;
    // ImportRunAlerts
    void showDataIsEmptyAlert() override;
    void showStagingFailedAlert(int error) override;

    DataTransferServices services_;
    ImportSheetFlow flow_;
    ImportView* view_ = nullptr;
    ImportWarnings warnings_;
    std::shared_ptr<ImportController*> alive_;

    // The import, in the order it is torn down last to first.
    std::shared_ptr<ImportSession> session_;
    std::unique_ptr<RecordingConversion> conversion_;
    std::unique_ptr<SaveStep> saveStep_;
    std::shared_ptr<ImportRun> run_;
    platform::ScopedObserver checksumObserver_;
};

} // namespace quorvel::recorder
