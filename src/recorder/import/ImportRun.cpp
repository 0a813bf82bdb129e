/*
 * Runs the first part of an import across the main thread and the serial worker.
 * copyAndParseDirectoryItem lists the device and the held m4a files on the worker. handleListing,
 * on the main thread, keeps the listing, queues recordings for conversion and posts the staging of
 * pen-data files back to the worker, and handleStaged files each result on the main thread. Worker
 * blocks capture the shared Work and a weak pointer to the run, so their results are dropped once
 * the run is gone. wipePlan and deleteTavoRootDirectory later turn what was filed and stored into
 * the device wipe.
 */
#include "recorder/import/ImportRun.h"

#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/Trace.h"
#include "recorder/RecordingConversion.h"
#include "recorder/import/RecordingTemporaries.h"

#include "store/files/FileManagerHelper.h"

#include <algorithm>

#include <sys/stat.h>

namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::recorder {

// Held through a shared_ptr so blocks still on the worker keep the staging and the stop flag
// alive. The flag is atomic because the main thread raises it while the worker reads it.
struct ImportRun::Work {
    explicit Work(fs::path folder) : staging(std::move(folder)) {}
    PenDataStaging staging;
    std::atomic<bool> stop{false};
};

std::shared_ptr<ImportRun> ImportRun::create(std::shared_ptr<ImportSession> session, RecordingConversion& conversion,
                                             ImportRunAlerts& alerts, const fs::path& stagingParent,
                                             platform::NotificationCenter& notifications)
{
    // Passkey keeps the constructor public for make_shared while only this function can supply
    // one, so every run is owned by a shared_ptr and weak_from_this in the posted blocks has an
    // owner to lock.
    return std::make_shared<ImportRun>(Passkey{}, std::move(session), conversion, alerts, stagingParent, notifications);
}

ImportRun::ImportRun(Passkey, std::shared_ptr<ImportSession> session, RecordingConversion& conversion,
                     ImportRunAlerts& alerts, const fs::path& stagingParent,
                     platform::NotificationCenter& notifications)
    : session_(std::move(session))
    , conversion_(conversion)
    , alerts_(alerts)
    , notifications_(notifications)
    , staging_(stagingParent)
    , work_(std::make_shared<Work>(staging_.path()))
{
}

ImportRun::~ImportRun()
{
    // Raised before the shutdown so a block already running sees it at its next check: the staging
    // loop between files, copyContents between chunks.
    work_->stop = true;
    queue_.shutdown();
}

void ImportRun::copyAndParseDirectoryItem(const fs::path& volume)
{
    trace("===== copyAndParseDirectoryItem");
    volume_ = volume;
    queue_.post([work = work_, volume, recordings = session_->tavoPenDataDestinationURL, weak = weak_from_this()] {
        if (work->stop)
            return;
        struct stat status {};
        // The file system is taken now so the wipe can check that the mount still holds the same
        // device. A failed stat leaves 0, which isStillDeviceMount takes as any file system.
        const std::uint64_t device = ::stat(volume.c_str(), &status) == 0 ? status.st_dev : 0;
        std::vector<DeviceFile> listing = listDeviceFiles(volume);
        HeldRecordings held;
        // Without a recording folder nothing is swept and held stays empty. The sweep's answer,
        // including -1 while an export writes, is not used here.
        if (recordings) {
            removeLeftoverRecordingTemporaries(*recordings);
            held = heldRecordingsByStart(*recordings);
        }
        // The listing comes back through the weak pointer: if the run has been destroyed, lock
        // fails and it is dropped.
        platform::postToMain([weak, listing = std::move(listing), held = std::move(held), device]() mutable {
            if (const auto run = weak.lock())
                run->handleListing(std::move(listing), std::move(held), device);
        });
    });
}

void ImportRun::handleListing(std::vector<DeviceFile> listing, HeldRecordings held, std::uint64_t device)
{
    // After a cancel nothing of the listing is kept, queued or counted.
    if (session_->isCancelled())
        return;
    device_ = device;
    listing_ = std::move(listing);
    conversion_.setHeldRecordings(std::move(held));
    trace("total count :", listing_.size());
    std::vector<DeviceFile> penData;
    for (const DeviceFile& file : listing_) {
        session_->files.push_back(file.path);
        session_->fileNameArray.push_back(file.name);
        if (file.isRecording())
            conversion_.addRecording(file.path);
        else
            penData.push_back(file);
    }
    // One more than the files listed, for the save step, which adds its own single finish to
    // fileFinishedCount. For example, 3 listed files give a total of 4.
    session_->taskTotalCount = static_cast<int>(listing_.size()) + 1;
    session_->updateTransferCountText();
    // An empty device ends here through the alert, before conversion or staging is started.
    if (listing_.empty()) {
        alerts_.showDataIsEmptyAlert();
        return;
    }
    // Only recordings were listed: conversion starts at once and no staging folder is needed.
    if (penData.empty()) {
        conversion_.start();
        return;
    }
    // Checked before any copy is made; stagingFailed stops and cancels the import.
    if (!staging_.isValid()) {
        stagingFailed();
        return;
    }
    session_->setStatusText("Tavo_transcribing_PenData");
    queue_.post([work = work_, penData = std::move(penData), weak = weak_from_this()] {
        // Files are staged in list order, and the loop also stops between files once the stop flag
        // is raised.
        for (std::size_t index = 0; index < penData.size() && !work->stop; ++index) {
            StagedPenData staged = work->staging.stage(penData[index].path, work->stop);
            const bool failed = staged.failed();
            // Marks the final list position, not the final success: after a failure the loop
            // returns, no later file is posted, and conversion is never started.
            const bool last = index + 1 == penData.size();
            platform::postToMain([weak, file = penData[index], staged = std::move(staged), last]() mutable {
                if (const auto run = weak.lock())
                    run->handleStaged(file, std::move(staged), last);
            });
            // The failing result has been posted already, so the main thread still cancels and
            // posts the notification.
            if (failed)
                return;  // nothing after the first failure is copied or read
        }
    });
}

void ImportRun::handleStaged(const DeviceFile& file, StagedPenData staged, bool last)
{
    if (session_->isCancelled())
        return;
    // Any copy that was made is recorded with the session, whether or not it failed.
    if (!staged.staged.empty())
        session_->offlineDataURLArrayForCancelTransfer.push_back(staged.staged);
    if (staged.failed()) {
        failed();
        return;
    }
    // The key is copied out before the read is moved into the session.
    std::string key = staged.read.key;
    const PenDataOutcome outcome = session_->filePenData(std::move(staged.read));
    if (!succeeded(outcome)) {
        failed();
        return;
    }
    trace("dot convert success");
    // Files of another kind are counted but never recorded here, so wipePlan never puts them in
    // the plan.
    if (outcome != PenDataOutcome::OtherKind)
        importedPenData_.push_back({file, std::move(key), outcome == PenDataOutcome::Stroke});
    // 100 % first: the count may start the save step, which begins again from 0.
    session_->dataTransferProgress = 100;
    session_->updateProgressView();
    session_->fileFinishedCount += 1;
    session_->checkTransferFinished();
    // Conversion starts only once the last pen-data file has been filed.
    if (last)
        conversion_.start();
}

int ImportRun::penDataFilesKept() const
{
    // Counts the filed entries whose key the save step did not put in storedPenDataKeys.
    return static_cast<int>(std::count_if(importedPenData_.begin(), importedPenData_.end(), [&](const auto& imported) {
        return !session_->storedPenDataKeys.contains(imported.key);
    }));
}

WipePlan ImportRun::wipePlan() const
{
    // The field order follows WipePlan: the listed volume and device, two lists filled below, and
    // writeFailed when any stroke failed.
    WipePlan plan{volume_, device_, {}, {}, session_->failedStrokeCount > 0};
    // A pen-data file goes only when its note's strokes are in the store. The dot files go first: a
    // wipe cut short between a note's two files leaves its stroke file, which the next import matches
    // against the store; a dot file alone names no stroke.
    for (const bool strokeFiles : {false, true})
        for (const ImportedPenData& imported : importedPenData_)
            if (imported.strokeFile == strokeFiles && session_->storedPenDataKeys.contains(imported.key))
                plan.files.push_back(imported.file);
    // Recordings newest first: a session's m4a is named by its earliest member, so a wipe cut short
    // leaves that one, and the next import finds the session imported by it.
    for (auto file = listing_.rbegin(); file != listing_.rend(); ++file)
        if (file->isRecording())
            plan.files.push_back(*file);
    // With no recording folder there are no outputs to check.
    if (session_->tavoPenDataDestinationURL)
        for (const TavoAudioData& audio : session_->audioFileDataArray)
            plan.outputs.push_back(*session_->tavoPenDataDestinationURL / audio.fullFileName);
    return plan;
}

void ImportRun::deleteTavoRootDirectory(MountList mounts, std::function<void(WipeOutcome)> done)
{
    // The plan is built on the main thread when the block is posted, so it reflects the session at
    // that moment; the mount list is asked for only on the worker.
    queue_.post([work = work_, plan = wipePlan(), mounts = std::move(mounts), done = std::move(done),
                 notifications = &notifications_] {
        // A stopped run ends here: neither the notification is posted nor done called.
        if (work->stop)
            return;
        const WipeOutcome outcome = wipeImportedFiles(plan, mounts());
        platform::postToMain([outcome, done, notifications] {
            // A raw pointer, since the notification centre outlives the run and its work.
            notifications->post(
                store::TavoDataInitialized, {{std::string(store::TavoDataRemovedKey), outcome.foldersGone}});
            done(outcome);
        });
    });
}

void ImportRun::failed()
{
    trace("dot checksum error !!!!!!!");
    // Cancelled first: whatever the alert's handling runs, nothing of this import goes on.
    work_->stop = true;
    session_->cancel();
    notifications_.post(checkSumErrorDetectorNotification);
}

void ImportRun::stagingFailed()
{
    trace("no locked staging folder: import stopped");
    // Another import's sweep could take an unlocked folder from under the copies.
    work_->stop = true;
    session_->cancel();
    alerts_.showStagingFailedAlert(staging_.error());
}

} // namespace quorvel::recorder
