/*
 * Each override names itself, with its argument where it has one, and hands called() the SyncRun
 * callback that ends that step. called() keeps the latest run, snapshots the sync-state default
 * and appends the name. It then ends the step at once unless holdAt matches; a held step stays
 * open until the test ends it through run.
 */
#pragma once

#include "platform/UserDefaults.h"
#include "shell/NamesAndKeys.h"
#include "sync/SyncSteps.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quorvel::fakes {

using sync::AudioFileInfoDict;
using sync::FileListUse;
using sync::SyncRun;
using sync::UploadGroup;

// The steps, recorded with the state the engine's defaults held at each; each ends as its stand-in
// would unless the test holds it.
class RecordingSyncSteps final : public sync::SyncSteps {
public:
    explicit RecordingSyncSteps(const platform::UserDefaults& defaults) : defaults_(defaults) {}

    void getUserStrokeDataFromInkServer(const SyncRun& run) override
    {
        called("page", run, [](const SyncRun& r) { r.strokePageHandled(false, std::nullopt); });
    }
    void updateUserDataReadPointUsingHandleAndDataPointer(const SyncRun& run, const std::string& pointer) override
    {
        called("pointer " + pointer, run, [](const SyncRun& r) { r.dataPointerMoved(); });
    }
    void getFileInformationListFromInkStorage(const SyncRun& run, FileListUse useFor) override
    {
        called(std::string("list ") + std::string(text(useFor)), run, [useFor](const SyncRun& r) {
            // A download list ends the downloads; the other use ends the uploads.
            useFor == FileListUse::download ? r.fileDownloadsEnded() : r.fileUploadsEnded();
        });
    }
    void parseInkStorageUploadFileInfoToInkStorageMIMETypeInfo(const SyncRun& run, const AudioFileInfoDict&) override
    {
        called("metadata", run, [](const SyncRun& r) { r.metadataUpdatesEnded(); });
    }
    void sendUserStrokeDataToInkServer(const SyncRun& run, std::vector<UploadGroup> groups) override
    {
        // Only the group count is recorded; with two groups the name is "upload 2".
        called("upload " + std::to_string(groups.size()), run, [](const SyncRun& r) { r.strokeUploadEnded(); });
    }

    std::vector<std::string> calls;
    std::optional<SyncRun> run;
    std::string holdAt;  // a call that starts with this text waits
    std::vector<std::optional<std::string>> statesAtCall;

private:
    const platform::UserDefaults& defaults_;

    void called(std::string name, const SyncRun& current, const std::function<void(const SyncRun&)>& end)
    {
        run = current;
        // Read before end() runs, so it is the state at the step's start, not after the step
        // finished.
        statesAtCall.push_back(defaults_.stringForKey(shell::defaultsKey::inkServerSynchronizeState));
        // Prefix match: holdAt "pointer" holds every pointer move whatever its value; an empty
        // holdAt holds nothing.
        const bool hold = !holdAt.empty() && name.starts_with(holdAt);
        calls.push_back(std::move(name));
        if (!hold)
            end(current);
    }
};

} // namespace quorvel::fakes
