/*
 * Deletes imported files from the device only after the import is known to be on disk and the
 * volume is still the same device mount. It refuses outright on a failed stroke write, an output
 * that is empty or does not sync, a changed mount, or a PEN_DATA or REC that exists but is not a
 * folder. Each refusal returns {true, false}. Otherwise it removes only files that still match
 * their listing and lie under real folders, then removes the emptied folders. It returns {false,
 * x}, where x is true only when neither PEN_DATA nor REC remains.
 */
#include "recorder/import/DeviceWipe.h"

#include "platform/Trace.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <set>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::recorder {
namespace {

bool isRealFolder(const fs::path& path)
{
    struct stat status {};
    // lstat is used so that a link to a folder does not count as a real folder.
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

// On disk for good: present, not empty, its contents synced.
bool outputIsSafe(const fs::path& output)
{
    // O_NOFOLLOW makes the open fail on a link, so a link in place of an output never counts as
    // stored.
    const int fd = ::open(output.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    const bool safe = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0 && ::fsync(fd) == 0;
    ::close(fd);
    return safe;
}

void syncFolder(const fs::path& folder)
{
    // Syncing the folder itself makes the file names in it durable; a failure is ignored.
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

// Every folder from the device folder down to the file is still a real folder, not a link.
bool pathStaysOnDevice(const fs::path& volume, const fs::path& file)
{
    // For volume "/media/V" and file "/media/V/REC/a/b.wav", the loop below checks "/media/V/REC"
    // and then "/media/V/REC/a", but never the file itself.
    const fs::path relative = file.lexically_relative(volume);
    if (relative.empty() || *relative.begin() == "..")
        return false;
    fs::path folder = volume;
    for (auto part = relative.begin(); std::next(part) != relative.end(); ++part) {
        folder /= *part;
        if (!isRealFolder(folder))
            return false;
    }
    return true;
}

} // namespace

bool isStillDeviceMount(const fs::path& root, std::uint64_t device, const std::vector<store::MountedVolume>& mounts)
{
    struct stat status {};
    if (::lstat(root.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return false;
    // A device id of 0 skips this check.
    if (device != 0 && status.st_dev != device)
        return false;
    fs::path normal = root.lexically_normal();
    if (!normal.has_filename() && normal.has_parent_path())
        normal = normal.parent_path();  // "/media/KTR-M700/" names the same folder
    std::error_code error;
    // Normalizing removes "." and ".."; canonical also resolves links, so any difference means a
    // link on the way to the root.
    if (fs::canonical(root, error) != normal || error)
        return false;  // a link somewhere above it
    const QString rootText = QString::fromStdString(normal.string());
    return std::any_of(mounts.begin(), mounts.end(), [&](const store::MountedVolume& mount) {
        QString mountRoot = mount.rootPath;
        // Trailing slashes are stripped from the mount root, but a lone "/" is kept.
        while (mountRoot.size() > 1 && mountRoot.endsWith('/'))
            mountRoot.chop(1);
        return mountRoot == rootText && store::isTavoVolumeMountedFrom({mount});
    });
}

WipeOutcome wipeImportedFiles(const WipePlan& plan, const std::vector<store::MountedVolume>& mounts)
{
    if (plan.writeFailed) {
        trace("device kept: a stroke was not stored");
        return {true, false};
    }
    for (const fs::path& output : plan.outputs) {
        if (!outputIsSafe(output)) {
            trace("device kept: recording not safe:", output.string());
            return {true, false};
        }
    }
    // Only the first output's folder is synced.
    if (!plan.outputs.empty())
        syncFolder(plan.outputs.front().parent_path());
    if (!isStillDeviceMount(plan.volume, plan.device, mounts)) {
        trace("device kept: not the device mount it was:", plan.volume.string());
        return {true, false};
    }
    const std::vector<fs::path> folders{plan.volume / penDataFolderName, plan.volume / recordingFolderName};
    for (const fs::path& folder : folders) {
        struct stat status {};
        // A missing folder is fine here; a link or a file under either name stops the wipe.
        if (::lstat(folder.c_str(), &status) == 0 && !S_ISDIR(status.st_mode)) {
            trace("device kept: not a folder:", folder.string());
            return {true, false};
        }
    }

    std::set<fs::path> parents;
    for (const DeviceFile& listed : plan.files) {
        DeviceFile now;
        // The comparison covers every field, so a file renamed, resized, touched or replaced by
        // another inode since it was listed is kept.
        if (!pathStaysOnDevice(plan.volume, listed.path) || !describeDeviceFile(listed.path, now) || now != listed) {
            trace("changed since listing, kept:", listed.path.string());
            continue;
        }
        // A failed unlink is only traced; its folders are still recorded, and rmdir later simply
        // leaves them if they are not empty.
        if (::unlink(listed.path.c_str()) != 0)
            trace("cannot remove", listed.path.string(), ":", std::strerror(errno));
        // Records each folder between the file and the volume, for "/v/REC/a/b.wav" that is
        // "/v/REC/a" and "/v/REC".
        for (fs::path folder = listed.path.parent_path(); folder.string().size() > plan.volume.string().size();
             folder = folder.parent_path())
            parents.insert(folder);
    }
    parents.insert(folders.begin(), folders.end());
    // Deepest first; rmdir removes only what is empty and never follows a link.
    for (auto folder = parents.rbegin(); folder != parents.rend(); ++folder)
        ::rmdir(folder->c_str());
    syncFolder(plan.volume);
    // Both folders must be gone; if a file was kept, its folder survives and this is false.
    return {false, std::none_of(folders.begin(), folders.end(), [](const fs::path& folder) {
                struct stat status {};
                return ::lstat(folder.c_str(), &status) == 0;
            })};
}

} // namespace quorvel::recorder
