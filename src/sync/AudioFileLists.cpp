/*
 * Builds the two transfer lists for the audio exchange: storage names with nothing at that name in
 * the recording folder, and the folder's own recordings that the storage lacks. Both look up the
 * folder from the defaults first and return an empty list without one. Each result is traced as a
 * bracketed list.
 */
#include "sync/AudioFileLists.h"

#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/Settings.h"
#include "store/files/FileManagerHelper.h"
#include "sync/core/RecordingFileName.h"

#include <filesystem>
#include <sstream>
#include <unordered_set>

namespace quorvel::sync {
namespace {

namespace fs = std::filesystem;

// Traces an absent folder, so each caller can simply return an empty list.
std::optional<fs::path> recordingFolder(const platform::UserDefaults& defaults)
{
    auto folder = shell::tavoPenDataDestination(defaults);
    if (!folder)
        platform::trace("tavoDataURL is nil... return");
    return folder;
}

// Renders the names as a quoted list without escaping, for the trace only; {"a.m4a", "b.m4a"}
// becomes ["a.m4a", "b.m4a"].
std::string listText(const std::vector<std::string>& names)
{
    std::ostringstream text;
    text << '[';
    for (std::size_t i = 0; i < names.size(); ++i)
        text << (i ? ", " : "") << '"' << names[i] << '"';
    text << ']';
    return text.str();
}

} // namespace

std::vector<std::string> getNotDownloadedFileFromInkServer(const std::vector<std::string>& inkStorageFileArray,
                                                           const platform::UserDefaults& defaults)
{
    platform::trace("getNotDownloadedFileFromInkServer(inkStorageFileArray:)");
    const auto folder = recordingFolder(defaults);
    if (!folder)
        return {};
    std::vector<std::string> missing;
    for (const std::string& name : inkStorageFileArray) {
        if (!isRecordingFileName(name)) {
            platform::trace("not a recording name, not downloaded:", name);
            continue;
        }
        // Not followed: a link is something at that name, wherever it points. A name the folder
        // cannot say anything about is not offered either.
        std::error_code error;
        // symlink_status with an error code never throws; only a definite not_found adds the name,
        // and any other failure is traced and skipped.
        const fs::file_status status = fs::symlink_status(*folder / name, error);
        if (status.type() == fs::file_type::not_found)
            missing.push_back(name);
        else if (error)
            platform::trace("cannot look at", name, "in the recording folder:", error.message());
    }
    platform::trace("NotDowloaded Files:", listText(missing));
    return missing;
}

std::vector<std::string> getNotUploadedFileFromLocal(const std::vector<std::string>& inkStorageFileArray,
                                                     const platform::UserDefaults& defaults)
{
    platform::trace("getNotUploadedFileFromLocal(inkStorageFileArray:)");
    const auto folder = recordingFolder(defaults);
    if (!folder)
        return {};
    // A hash set gives exact, case-sensitive membership tests on the storage names.
    const std::unordered_set<std::string> stored(inkStorageFileArray.begin(), inkStorageFileArray.end());
    std::vector<std::string> local = store::FileManagerHelper().audioContentsOfDirectory(*folder);
    // erase_if keeps the remaining local names in their listing order.
    std::erase_if(local, [&](const std::string& name) { return stored.contains(name); });
    platform::trace("NotUploaded Files:", listText(local));
    return local;
}

} // namespace quorvel::sync
