/*
 * Reads the start of a file with raw POSIX calls: a non-blocking open, an fstat check for a
 * regular file, then reads up to one byte past the limit.
 */
#include "platform/PlainFile.h"

#include "platform/FileDescriptor.h"

#include <cerrno>
#include <algorithm>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::platform {

std::optional<FilePrefix> readPlainFilePrefix(const std::filesystem::path& file, std::size_t limit, std::string& error)
{
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat status {};
    if (!fd.valid() || ::fstat(fd.get(), &status) != 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    if (!S_ISREG(status.st_mode)) {
        error = "not a plain file";
        return std::nullopt;
    }
    // One byte past the limit tells whether the file goes on.
    FilePrefix prefix;
    // Example: with limit 4, a 10-byte file reads 5 bytes, complete is false and bytes keeps 4; a
    // 4-byte file reads 4 and is complete.
    prefix.bytes.resize(limit + 1);
    std::size_t filled = 0;
    while (filled < prefix.bytes.size()) {
        const ssize_t got = ::read(fd.get(), prefix.bytes.data() + filled, prefix.bytes.size() - filled);
        // A read interrupted by a signal is retried rather than failed.
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = std::strerror(errno);
            return std::nullopt;
        }
        if (got == 0)
            break;
        filled += static_cast<std::size_t>(got);
    }
    prefix.complete = filled <= limit;
    prefix.bytes.resize(std::min(filled, limit));
    return prefix;
}

} // namespace quorvel::platform
