/*
 * Handles files holding private data with raw POSIX calls. Opening with O_NOFOLLOW refuses a
 * symbolic link as the last path component. tightened then checks the opened descriptor for a
 * regular file and forces mode 0600. writePrivateFile fills a mkostemp file beside the target,
 * syncs and closes it, then renames it over the target. Readers therefore see the old contents or
 * the new. Folders go through std::filesystem with owner-only permissions.
 */
#include "platform/PrivateFile.h"

#include "platform/FileDescriptor.h"

#include "platform/Trace.h"

#include <cerrno>
#include <cstring>
#include <utility>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::platform {
namespace {

// Owner read and write only, 0600.
constexpr mode_t kPrivateMode = S_IRUSR | S_IWUSR;

// A regular file, now at most 0600; traces what it refuses.
bool tightened(int fd, const std::filesystem::path& path)
{
    struct stat status {};
    // Checking the descriptor rather than the path means the file inspected is the one actually
    // opened.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        trace("private file refused, not a regular file:", path.string());
        return false;
    }
    // fchmod runs only when the permission bits differ, so 0644 becomes 0600 and 0600 is left
    // alone.
    if ((status.st_mode & 0777) != kPrivateMode && ::fchmod(fd, kPrivateMode) != 0) {
        trace("private file: cannot set its mode:", path.string(), std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace

bool makePrivateFile(const std::filesystem::path& path)
{
    // O_CREAT gives kPrivateMode, less the umask, only to a new file; an existing file keeps its
    // mode until tightened.
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, kPrivateMode));
    if (fd.get() < 0) {
        trace("private file: cannot open", path.string(), std::strerror(errno));
        return false;
    }
    return tightened(fd.get(), path);
}

bool tightenPrivateFileIfPresent(const std::filesystem::path& path)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        // Here a missing file counts as success.
        if (errno == ENOENT)
            return true;
        trace("private file: cannot open", path.string(), std::strerror(errno));
        return false;
    }
    return tightened(fd.get(), path);
}

bool makePrivateDirectory(const std::filesystem::path& path)
{
    constexpr auto kOwnerOnly = std::filesystem::perms::owner_all;
    std::error_code error;
    std::filesystem::create_directories(path, error);
    if (!error) {
        const auto mode = std::filesystem::status(path, error).permissions() & std::filesystem::perms::mask;
        // Permissions are replaced only when they are not exactly owner_all, so 0750 becomes 0700.
        if (!error && mode != kOwnerOnly)
            std::filesystem::permissions(path, kOwnerOnly, std::filesystem::perm_options::replace, error);
    }
    if (error)
        trace("private folder:", path.string(), error.message());
    return !error;
}

PrivateFileContents readPrivateFile(const std::filesystem::path& path)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (fd.get() < 0) {
        if (errno == ENOENT)
            return {};
        trace("private file refused:", path.string(), std::strerror(errno));
        // Every failure except a missing file sets refused; a missing file gives no contents with
        // refused false.
        return {std::nullopt, true};
    }
    if (!tightened(fd.get(), path))
        return {std::nullopt, true};
    std::string contents;
    char buffer[4096];
    for (;;) {
        // Reads to end of file in 4096-byte chunks, retrying after EINTR.
        const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {std::nullopt, true};
        if (got == 0)
            break;
        contents.append(buffer, static_cast<std::size_t>(got));
    }
    return {std::move(contents), false};
}

bool writePrivateFile(const std::filesystem::path& path, std::string_view contents)
{
    struct stat status {};
    // lstat inspects the target itself. A link or folder there is refused, while a missing target
    // is allowed.
    if (::lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
        trace("private file refused, not a regular file:", path.string());
        return false;
    }
    // mkostemp replaces the six X's in place, so temporary then holds the created file's name.
    std::string temporary = path.string() + ".XXXXXX";
    FileDescriptor fd(::mkostemp(temporary.data(), O_CLOEXEC));  // mode 0600
    if (fd.get() < 0) {
        trace("private file: cannot create beside", path.string(), std::strerror(errno));
        return false;
    }
    const bool written = writeAll(fd.get(), contents) && ::fsync(fd.get()) == 0;
    // The descriptor is released so FileDescriptor does not close it again, and a failed close
    // counts as a failed write.
    const bool closed = ::close(fd.release()) == 0;
    // The rename runs only after the write, the sync and the close all succeeded. On any failure
    // the temporary file is removed and the target keeps its old contents.
    if (!written || !closed || ::rename(temporary.c_str(), path.c_str()) != 0) {
        trace("private file: cannot write", path.string(), std::strerror(errno));
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

} // namespace quorvel::platform
