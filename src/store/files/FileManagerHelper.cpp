#include "store/files/FileManagerHelper.h"

#include "platform/NotificationCenter.h"
#include "platform/PrivateFile.h"
#include "platform/Trace.h"

#include <system_error>

namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::store {
namespace {
// Also true for a symbolic link, dangling or not: the link is the item that lies on the volume.
bool itemExists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

bool isHidden(const fs::path& path)
{
    const std::string name = path.filename().string();
    return !name.empty() && name.front() == '.';
}

template <typename Item>
std::string listText(const std::vector<Item>& items)
{
    std::string text;
    for (const Item& item : items)
        text += (text.empty() ? "" : ", ") + std::string(item);
    return "[" + text + "]";
}
} // namespace

std::vector<fs::path> FileManagerHelper::tavoDirectories(const fs::path& volume)
{
    return {volume / "REC", volume / "PEN_DATA"};
}

void FileManagerHelper::removeTavoStorage(const fs::path& folder) const
{
    if (!itemExists(folder))
        return;
    std::error_code error;
    if (fs::is_symlink(fs::symlink_status(folder, error))) {
        trace(folder.string() + " is a link... kept");
        return;
    }
    trace(folder.string() + " is exist... remove");
    // remove_all never follows a symbolic link: a link below is removed, what it points to is kept,
    // so a wipe cannot reach outside the volume.
    fs::remove_all(folder, error);
    if (error)
        trace("remove tavo storage error: " + error.message());
}

void FileManagerHelper::removeFile(const fs::path& item) const
{
    trace("=====> Remove File");
    std::error_code error;
    const auto removed = fs::remove_all(item, error);
    if (!error && removed == 0)
        error = std::make_error_code(std::errc::no_such_file_or_directory);
    if (error)
        trace("removeFileError: " + error.message());
    else
        trace("Remove file at: " + item.string());
}

bool FileManagerHelper::isTavoDirectoryEmpty(const fs::path& volume) const
{
    const auto folders = tavoDirectories(volume);
    trace("isTavoDirectoryEmpty > tavoDirectoryURLs:", listText(folders));
    for (const fs::path& folder : folders) {
        std::error_code error;
        fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
        for (; !error && walk != fs::recursive_directory_iterator(); walk.increment(error)) {
            const fs::path path = walk->path();
            std::error_code statusError;
            const fs::file_status status = fs::status(path, statusError);
            if (!fs::exists(status)) {
                trace("File does not exist");
                continue;
            }
            const bool directory = fs::is_directory(status);
            trace(path.string() + ": " + (directory ? "is Directory" : "is File"));
            if (!directory) {
                trace("is File! Directory is not empty");
                return false;
            }
        }
    }
    return true;
}

bool FileManagerHelper::initTavoDirectory(const fs::path& volume, platform::NotificationCenter& notifications) const
{
    bool removed = true;
    for (const fs::path& folder : tavoDirectories(volume)) {
        removeTavoStorage(folder);
        removed = removed && !itemExists(folder);
    }
    trace("Successfully init TAVO directory");
    // The observer tells the user when the wipe left something behind.
    notifications.post(TavoDataInitialized, {{std::string(TavoDataRemovedKey), removed}});
    return removed;
}

void FileManagerHelper::createDirectoryIfNeeded(const fs::path& folder) const
{
    // An account's recordings: the folder is this user's alone. Anything else in its place stays.
    std::error_code error;
    if (fs::exists(folder, error)) {
        if (fs::is_directory(folder, error))
            platform::makePrivateDirectory(folder);
        return;
    }
    trace("Folder is Not Exist... createDirectory: " + folder.string());
    if (!platform::makePrivateDirectory(folder))
        trace("createDirectory fail: " + folder.string());
}

std::vector<std::string> FileManagerHelper::audioContentsOfDirectory(const fs::path& folder) const
{
    // The folder's own files only: a recording in a subfolder is not one of the account's.
    std::vector<std::string> names;
    std::error_code error;
    fs::directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    for (; !error && walk != fs::directory_iterator(); walk.increment(error)) {
        const fs::path& path = walk->path();
        if (isHidden(path))
            continue;
        // A link is not a regular file itself, so a link to a recording is not listed.
        std::error_code readError;
        const bool regular = walk->is_regular_file(readError) && !walk->is_symlink(readError);
        const auto size = regular ? walk->file_size(readError) : 0;
        if (readError) {
            trace("audioContentsOfDirectory fileURL: " + path.string() + ", error: " + readError.message());
            continue;
        }
        if (regular && size > 0 && path.extension() == ".m4a")
            names.push_back(path.filename().string());
    }
    trace(listText(names));
    return names;
}

} // namespace quorvel::store
