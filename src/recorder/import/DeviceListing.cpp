/*
 * Lists the regular files under a device volume's PEN_DATA and REC folders. Each file is described
 * by its path, size, modification time, inode and device, so that a later wipe can tell whether a
 * file is still the one it listed. Folders are walked depth first with an explicit stack, one
 * sorted name list per folder. Items are examined with lstat, so links are neither followed nor
 * listed.
 */
#include "recorder/import/DeviceListing.h"

#include "platform/Trace.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <dirent.h>
#include <sys/stat.h>

namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::recorder {
namespace {

// The names in one folder, sorted; none (traced) when it cannot be read.
std::vector<std::string> sortedNames(const fs::path& folder)
{
    std::vector<std::string> names;
    DIR* directory = ::opendir(folder.c_str());
    if (!directory) {
        trace("cannot list", folder.string(), ":", std::strerror(errno));
        return names;
    }
    while (const dirent* entry = ::readdir(directory)) {
        // Any name starting with '.' is skipped, which also keeps the walk from re-entering "." or
        // "..".
        if (entry->d_name[0] != '.')  // hidden, "." and ".."
            names.emplace_back(entry->d_name);
    }
    ::closedir(directory);
    // Names are sorted by plain byte comparison, so "B" comes before "a".
    std::sort(names.begin(), names.end());
    return names;
}

void listFolder(const fs::path& root, std::vector<DeviceFile>& files)
{
    struct Frame {
        fs::path folder;
        std::vector<std::string> names;
        std::size_t next = 0;
    };
    // Depth first without recursion: a deep device tree cannot exhaust the stack.
    std::vector<Frame> stack;
    stack.push_back({root, sortedNames(root)});
    while (!stack.empty()) {
        Frame& frame = stack.back();
        // A folder is popped once all its names are used, and the walk then resumes in its parent
        // at that parent's next name.
        if (frame.next == frame.names.size()) {
            stack.pop_back();
            continue;
        }
        const fs::path path = frame.folder / frame.names[frame.next++];
        struct stat status {};
        // lstat reports on a link itself, so a link to a folder is neither a directory nor a
        // regular file here and is skipped silently.
        if (::lstat(path.c_str(), &status) != 0) {
            trace("cannot read", path.string(), ":", std::strerror(errno));
        } else if (S_ISDIR(status.st_mode)) {
            std::vector<std::string> inner = sortedNames(path);
            stack.push_back({path, std::move(inner)});  // `frame` is not used past this point
        } else if (DeviceFile file; S_ISREG(status.st_mode) && describeDeviceFile(path, file)) {
            files.push_back(std::move(file));
        }
    }
}

} // namespace

bool describeDeviceFile(const fs::path& path, DeviceFile& file)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    file.path = path;
    file.name = path.filename().string();
    file.size = static_cast<std::uintmax_t>(status.st_size);
    // Seconds and nanoseconds are folded into one nanosecond count: 1 s and 500 ns give
    // 1000000500.
    file.modifiedNs = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
    file.inode = status.st_ino;
    file.device = status.st_dev;
    return true;
}

std::vector<DeviceFile> listDeviceFiles(const fs::path& volume)
{
    std::vector<DeviceFile> files;
    // PEN_DATA is listed before REC, so every pen-data file comes before any recording.
    for (const char* folderName : {penDataFolderName, recordingFolderName}) {
        const fs::path folder = volume / folderName;
        struct stat status {};
        if (::lstat(folder.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
            continue;  // missing, or a link: nothing of it is the device's
        listFolder(folder, files);
    }
    return files;
}

} // namespace quorvel::recorder
