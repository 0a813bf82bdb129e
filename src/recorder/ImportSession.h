#pragma once

#include "recorder/device/PenDataReader.h"
#include "recorder/device/TavoRecords.h"
#include "store/files/TavoVolumes.h"

#include <atomic>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace quorvel::recorder {

// Where the import's three displays go; each is called on the main thread.
class ImportDisplay {
public:
    virtual ~ImportDisplay() = default;
    virtual void showProgress(int percent, const std::string& text) = 0;  // text "42 %"
    virtual void showTransferCount(const std::string& text) = 0;         // "3 / 7"
    virtual void showStatus(const std::string& key) = 0;                 // a text key, translated by the view
};

// The steps the completion check moves the import on to.
class ImportSteps {
public:
    virtual ~ImportSteps() = default;
    // Stores the read strokes; counts itself as the last task when done.
    virtual void offlineStorkeAndDotDataSynchronization() = 0;
    // Shows the end of the import and wipes the device; queued on the main thread.
    virtual void showTransferComplete() = 0;
};

// A running audio export that the import can stop.
class ExportHandle {
public:
    virtual ~ExportHandle() = default;
    virtual void cancel() = 0;
};

struct AudioConversionEntry {
    std::filesystem::path audioFileURL;  // the recording on the device
    std::string savedFileName;           // its m4a name
};

// The state of one import from the recording device and the small operations every step of it
// uses. Everything but cancel() and isCancelled() belongs to the main thread: workers hand their
// results over with postToMain.
class ImportSession : public std::enable_shared_from_this<ImportSession> {
    struct Passkey {};

public:
    // The flag is the synchronisation engine's: while set, no synchronisation run starts.
    // The display and the steps outlive the session.
    static std::shared_ptr<ImportSession> create(std::atomic<bool>& isTavoDataProcessing, ImportDisplay& display,
                                                 ImportSteps& steps);
    ImportSession(Passkey, std::atomic<bool>& isTavoDataProcessing, ImportDisplay& display, ImportSteps& steps);
    ~ImportSession();  // clears the processing flag
    ImportSession(const ImportSession&) = delete;
    ImportSession& operator=(const ImportSession&) = delete;

    // Reads one copied pen-data file and files its records under its key.
    PenDataOutcome readPenDataFile(const std::filesystem::path& path);
    // Files a read made elsewhere: a second file of one kind under a filed key is refused, and the
    // first file's records stay.
    PenDataOutcome filePenData(PenDataRead read);

    // Called after each finished task: starts the save step when one task is left, the completion
    // when none is. After a cancel it only refreshes the count.
    void checkTransferFinished();
    void resetTransferState();
    // A file each; links are removed, not followed, and folders are left alone.
    void removePenOfflineDataFileAtAppSandBox(const std::filesystem::path& file) const;
    void removeAudioDataFileAtAppSandBox(const std::filesystem::path& file) const;

    // The displays show the values current when the main thread runs them.
    void updateProgressView();
    void updateTransferCountText();
    void setStatusText(std::string key);

    void setTavoDataProcessing(bool processing);
    // Safe from any thread; workers ask isCancelled() before each piece of work.
    void cancel();
    bool isCancelled() const;

    std::optional<store::ZorStorageInfoData> zorStorageInfoData;
    std::optional<std::filesystem::path> tavoPenDataDestinationURL;
    std::vector<std::filesystem::path> files;
    std::vector<std::string> fileNameArray;
    std::map<std::string, std::vector<OfflineStrokeData>> offlineStrokeDataDict;
    std::map<std::string, OfflineDotFile> offlineDotDataDict;
    std::vector<TavoAudioData> audioFileDataArray;
    std::vector<AudioConversionEntry> audioURLArrayForLoopAudioConverter;
    std::map<std::string, std::vector<TavoAudioHeaderData>> continiousAudioFileDict;
    std::vector<std::filesystem::path> offlineDataURLArrayForCancelTransfer;
    std::vector<std::filesystem::path> audioFileURLArrayForCancelTransfer;
    std::vector<std::shared_ptr<ExportHandle>> exportSessionArray;
    int taskTotalCount = 0;
    bool isTavoDataTransferFinished = false;  // the save step has been started
    int fileFinishedCount = 0;
    int dataTransferProgress = 0;
    int skippedStrokeCount = 0;  // strokes the save step could not store: no dot in their range
    int failedStrokeCount = 0;   // strokes the store refused; the device is then kept
    int alreadyStoredStrokeCount = 0;  // strokes the account held already: not stored again
    std::set<std::string> storedPenDataKeys;  // pen-data keys of which a stroke is in the store

private:
    template <typename Show>
    void display(Show show);

    std::atomic<bool>& isTavoDataProcessing_;
    ImportDisplay& display_;
    ImportSteps& steps_;
    std::atomic<bool> cancelled_{false};
    std::vector<std::uint8_t> readBuffer_;
};

} // namespace quorvel::recorder
