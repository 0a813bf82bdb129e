#include "sync/core/RecordingUploadFile.h"

#include "platform/LeafName.h"

#include <fcntl.h>
#include <sys/stat.h>

namespace quorvel::sync {

RecordingUploadFile openRecordingForUpload(const std::filesystem::path& folder, std::string_view name)
{
    using Check = RecordingUploadFile::Check;
    RecordingUploadFile result;
    // Only a name that stays one entry of the folder is looked at.
    if (!platform::isSafeLeafName(name)) {
        result.check = Check::notARegularFile;
        return result;
    }
    const std::filesystem::path path = folder / name;
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0 || !S_ISREG(entry.st_mode)) {
        result.check = Check::notARegularFile;
        return result;
    }
    if (entry.st_size == 0) {
        result.check = Check::empty;
        return result;
    }
    // O_NONBLOCK: something swapped in since the look above (a pipe) must not hold the worker.
    auto file = std::make_shared<platform::FileDescriptor>(
        ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!file->valid()) {
        result.check = Check::cannotOpen;
        return result;
    }
    // What is sent is what was opened: measured again on the descriptor itself.
    struct stat opened {};
    if (::fstat(file->get(), &opened) != 0 || !S_ISREG(opened.st_mode)) {
        result.check = Check::notARegularFile;
        return result;
    }
    if (opened.st_size == 0) {
        result.check = Check::empty;
        return result;
    }
    result.check = Check::ready;
    result.file = std::move(file);
    result.length = opened.st_size;
    return result;
}

} // namespace quorvel::sync
