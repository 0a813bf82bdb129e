#include "recorder/import/PenDataStaging.h"

#include "platform/FileDescriptor.h"
#include "platform/Trace.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using quorvel::platform::trace;

namespace quorvel::recorder {
namespace {

std::string errnoText(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

bool writeAll(int fd, const std::uint8_t* data, std::size_t size)
{
    return platform::writeAll(fd, std::string_view(reinterpret_cast<const char*>(data), size));
}

// Copies the rest of `from` behind `first` into `to`, keeping the whole file in `kept`: the copy is
// then read from memory, not opened and read from the disk again. `size` is the file's measured
// size. An error text, or "" when done.
std::string copyContents(int from, int to, std::uint8_t first, std::size_t size, const std::atomic<bool>& stop,
                         std::vector<std::uint8_t>& kept)
{
    kept.assign(1, first);
    if (!writeAll(to, &first, 1))
        return errnoText("write");
    for (;;) {
        if (stop)
            return "cancelled";
        const std::size_t had = kept.size();
        // Room for the measured rest and a byte more, so a file read whole ends at the next read; each
        // byte of room is zeroed first, so no more than that.
        const std::size_t rest = size > had ? size - had + 1 : 0;
        const std::size_t chunk = std::clamp<std::size_t>(rest, 1 << 12, 1 << 16);
        kept.resize(had + chunk);
        const ssize_t count = ::read(from, kept.data() + had, chunk);
        kept.resize(had + static_cast<std::size_t>(std::max<ssize_t>(count, 0)));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            return errnoText("read");
        if (count == 0)
            return "";
        if (kept.size() > maxPenDataFileSize)  // the file grew since it was measured
            return "larger than a device file";
        if (!writeAll(to, kept.data() + had, static_cast<std::size_t>(count)))
            return errnoText("write");
    }
}

} // namespace

StagedPenData PenDataStaging::stage(const fs::path& deviceFile, const std::atomic<bool>& stop)
{
    StagedPenData result;
    const platform::FileDescriptor source(::open(deviceFile.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    struct stat status {};
    if (!source.valid() || ::fstat(source.get(), &status) != 0)
        result.error = errnoText("open");
    else if (!S_ISREG(status.st_mode))
        result.error = "not a regular file";
    if (!result.error.empty()) {
        trace("CopyError :", deviceFile.string(), result.error);
        return result;
    }
    if (static_cast<std::uintmax_t>(status.st_size) > maxPenDataFileSize) {
        result.read.outcome = PenDataOutcome::TooLarge;
        return result;
    }

    std::uint8_t first = 0;
    ssize_t got = 0;
    do
        got = ::read(source.get(), &first, 1);
    while (got < 0 && errno == EINTR);
    if (got < 0) {
        result.error = errnoText("read");
        trace("CopyError :", deviceFile.string(), result.error);
        return result;
    }
    if (got == 0 || (first != strokeFileKind && first != dotFileKind))
        return result;  // another kind: counted, neither copied nor read

    char name[16];
    std::snprintf(name, sizeof name, "pd-%04d.bin", nextNumber_++);
    const fs::path staged = folder_ / name;
    platform::FileDescriptor target(::open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!target.valid()) {
        result.error = errnoText("create");
        trace("CopyError :", staged.string(), result.error);
        return result;
    }
    result.staged = staged;
    result.error = copyContents(source.get(), target.get(), first, static_cast<std::size_t>(status.st_size), stop,
                                 buffer_);
    if (::close(target.release()) != 0 && result.error.empty())
        result.error = errnoText("close");
    if (!result.error.empty()) {
        trace("CopyError :", deviceFile.string(), result.error);
        return result;
    }
    trace("Successfully copied offline date");

    result.read = readPenData(buffer_);
    trimPenDataBuffer(buffer_);
    const bool keyed = result.read.outcome == PenDataOutcome::Stroke || result.read.outcome == PenDataOutcome::Dot;
    if (keyed && !filedKeys_.emplace(result.read.outcome, result.read.key).second) {
        // Two files for one note and pen: which one the device meant cannot be told.
        trace("Pen data key is filed already: " + result.read.key);
        result.read.outcome = PenDataOutcome::DuplicateKey;
    }
    return result;
}

} // namespace quorvel::recorder
