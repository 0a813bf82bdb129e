#pragma once

#include "platform/SerialQueue.h"
#include "recorder/ImportSession.h"
#include "recorder/import/DeviceListing.h"
#include "recorder/import/DeviceWipe.h"
#include "recorder/import/HeldRecordings.h"
#include "recorder/import/PenDataStaging.h"
#include "recorder/import/StagingFolder.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace quorvel::platform {
class NotificationCenter;
}

namespace quorvel::recorder {

class RecordingConversion;

// The run's own alerts; the import sheet shows them. The empty device ends the import with OK once
// dismissed; a staging folder that cannot be made or locked (`error`: its errno) ends it as a cancel.
class ImportRunAlerts {
public:
    virtual ~ImportRunAlerts() = default;
    virtual void showDataIsEmptyAlert() = 0;
    virtual void showStagingFailedAlert(int error) = 0;
};

inline constexpr const char* checkSumErrorDetectorNotification = "checkSumErrorDetector";

// The first part of an import: lists the device and the m4a files the recording folder holds already,
// queues the device's recordings for conversion, copies its pen-data files into a private staging
// folder and reads them, one after another on the "tavo_import_queue" worker, and files each read on
// the main thread. The worker stops at its first failure; the main thread then cancels the import and
// posts "checkSumErrorDetector". Results that arrive after a cancel, or after this object is gone, are
// dropped. Main thread.
class ImportRun : public std::enable_shared_from_this<ImportRun> {
    struct Passkey {};

public:
    // The staging folder is made below `stagingParent` (the user's cache folder in the program), where
    // the folders of runs that were killed are removed first; the run posts to `notifications`, which
    // outlives it and its work.
    static std::shared_ptr<ImportRun> create(std::shared_ptr<ImportSession> session, RecordingConversion& conversion,
                                             ImportRunAlerts& alerts, const std::filesystem::path& stagingParent,
                                             platform::NotificationCenter& notifications);
    ImportRun(Passkey, std::shared_ptr<ImportSession> session, RecordingConversion& conversion,
              ImportRunAlerts& alerts, const std::filesystem::path& stagingParent,
              platform::NotificationCenter& notifications);
    ~ImportRun();  // stops the worker, then removes the staging folder
    ImportRun(const ImportRun&) = delete;
    ImportRun& operator=(const ImportRun&) = delete;

    void copyAndParseDirectoryItem(const std::filesystem::path& volume);

    // The completion's wipe of what this import took off the device (see wipeImportedFiles), on the
    // import queue; then, on the main thread, posts "TavoDataInitialized" and calls done. `mounts`
    // is asked on the worker.
    using MountList = std::function<std::vector<store::MountedVolume>()>;
    void deleteTavoRootDirectory(MountList mounts, std::function<void(WipeOutcome)> done);
    // What that wipe takes off the device; once the save step has ended.
    WipePlan wipePlan() const;

    // A pen-data file that was read and filed, with the key of its note.
    struct ImportedPenData {
        DeviceFile file;
        std::string key;
        bool strokeFile = false;  // a dot file otherwise
    };
    // The device files as listed, and the pen-data files among them that were read and filed.
    const std::vector<DeviceFile>& listing() const { return listing_; }
    const std::vector<ImportedPenData>& importedPenDataFiles() const { return importedPenData_; }
    // The imported pen-data files whose note has no stroke in the store (an orphan dot file, strokes
    // without their dots): the wipe leaves them on the device. Known once the save step has ended.
    int penDataFilesKept() const;

    // Blocks until the worker has run what it was given; its results may still wait on the main queue.
    void waitUntilIdle() { queue_.waitUntilIdle(); }

private:
    struct Work;  // what the worker holds: the staging and the stop flag

    void handleListing(std::vector<DeviceFile> listing, HeldRecordings held, std::uint64_t device);
    void handleStaged(const DeviceFile& file, StagedPenData staged, bool last);
    void failed();
    void stagingFailed();

    std::shared_ptr<ImportSession> session_;
    RecordingConversion& conversion_;
    ImportRunAlerts& alerts_;
    platform::NotificationCenter& notifications_;
    StagingFolder staging_;
    std::shared_ptr<Work> work_;
    std::filesystem::path volume_;
    std::uint64_t device_ = 0;
    std::vector<DeviceFile> listing_;
    std::vector<ImportedPenData> importedPenData_;
    platform::SerialQueue queue_{"tavo_import_queue"};  // last: stops before the staging goes
};

} // namespace quorvel::recorder
