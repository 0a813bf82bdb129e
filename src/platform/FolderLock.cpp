/*
 * Opens a folder and takes a flock on it, retrying when a signal interrupts the wait.
 */
#include "platform/FolderLock.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace quorvel::platform {

int lockFolder(const std::filesystem::path& folder, int operation)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int locked = 0;
    while ((locked = ::flock(fd, operation)) != 0 && errno == EINTR) {
    }
    if (locked == 0)
        return fd;
    // errno is saved across close so the caller sees the flock error, not the close's.
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}

} // namespace quorvel::platform
