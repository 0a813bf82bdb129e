#pragma once

#include "platform/NotificationCenter.h"
#include "recorder/ImportSession.h"
#include "recorder/RecordingAlerts.h"
#include "recorder/import/ImportRun.h"
#include "recorder/sheet/ImportSheetFlow.h"
#include "shell/window/Sheet.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QLabel;
class QProgressBar;
class QPushButton;
class QWidget;

namespace quorvel::platform {
class Scheduler;
class UserDefaults;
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

// What an import sheet works with; every reference outlives the sheet.
struct DataTransferServices {
    const platform::UserDefaults& defaults;  // the recording folder and the signed-in account
    std::atomic<bool>& isTavoDataProcessing;  // the synchronisation engine's
    RecordingExporter& exporter;
    platform::Scheduler& scheduler;
    StrokeWriter& writer;
    std::filesystem::path stagingParent;  // the user's cache folder
    ImportRun::MountList mounts;          // the system's mounts, asked before the wipe
};

// The recording-device import sheet ("dataTransferVC"): window-modal over the device panel, it runs
// one import from the moment it is shown, shows its progress, lets the user cancel until the import is
// complete, then shows the recording folder and ends with OK on Confirm. Spared by
// removeAllAttachedSheets(). Its decisions are ImportSheetFlow's; the import's work is the recorder's.
class DataTransferDialog final : public shell::Sheet,
                                 public ImportDisplay,
                                 private ImportSteps,
                                 private RecordingAlerts,
                                 private ImportRunAlerts {
    Q_OBJECT
public:
    // Reads the recording folder ("tavoPenDataDestination") and the signed-in account now.
    DataTransferDialog(QWidget* presenter, DataTransferServices services);
    ~DataTransferDialog() override;  // a sheet that never ended cleans up as a cancel does

    // The device volume to import from; before the sheet is shown.
    void setZorStorageInfoData(std::optional<store::ZorStorageInfoData> volume);

    ImportSheetFlow::State state() const { return flow_.state(); }

    void reject() override;  // Esc and the window's close: cancel until complete, then confirm

    // The import's displays, and the views of its end; they show, they decide nothing.
    void showProgress(int percent, const std::string& text) override;
    void showTransferCount(const std::string& text) override;
    void showStatus(const std::string& key) override;
    void showCompleteView(const QString& folder);
    void showWarnings(const ImportWarnings& warnings);

signals:
    // Once, however the sheet ends: OK after Confirm or an empty device, Cancel otherwise.
    void finished(quorvel::shell::SheetResponse response);

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void retranslate();
    void copyAndParse();
    void cancelTransfer();
    void confirmTransfer();
    void cleanUp();
    void endImport(shell::SheetResponse response);
    void showCheckSumErrorAlert();
    void showWipeOutcome(const WipeOutcome& outcome);

    // ImportSteps
    void offlineStorkeAndDotDataSynchronization() override;
    void showTransferComplete() override;
    // RecordingAlerts
    void showRequestRetryAlert(const std::string& code) override;
    void showAudioFileSizeErrorAlert() override;
    // ImportRunAlerts
    void showDataIsEmptyAlert() override;

    DataTransferServices services_;
    ImportSheetFlow flow_;
    std::optional<store::ZorStorageInfoData> zorStorageInfoData_;
    std::string statusKey_;
    bool askingCancel_ = false;
    bool completionWaits_ = false;
    bool started_ = false;
    ImportWarnings warnings_;

    QWidget* dataTransferBox_ = nullptr;
    QWidget* completeBox_ = nullptr;
    QLabel* titleLabel_ = nullptr;
    QLabel* statusLabel_ = nullptr;
    QProgressBar* progressBar_ = nullptr;
    QLabel* percentageLabel_ = nullptr;
    QLabel* countLabel_ = nullptr;
    QLabel* completeTitleLabel_ = nullptr;
    QLabel* saveLocationTitleLabel_ = nullptr;
    QLabel* saveLocationLabel_ = nullptr;
    QLabel* warningLabel_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* confirmButton_ = nullptr;

    // The import, in the order it is torn down last to first.
    std::shared_ptr<ImportSession> session_;
    std::unique_ptr<RecordingConversion> conversion_;
    std::unique_ptr<SaveStep> saveStep_;
    std::shared_ptr<ImportRun> run_;
    platform::ScopedObserver checksumObserver_;
};

// The import sheet over `presenter`'s window, not shown yet.
DataTransferDialog* makeDataTransferVC(QWidget* presenter, DataTransferServices services);

// Lets the view factory make "dataTransferVC" (without a parent: the presenter gives it its window).
void registerDataTransferMaker(DataTransferServices services);

} // namespace quorvel::recorder
