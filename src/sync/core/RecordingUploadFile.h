#pragma once

#include "platform/FileDescriptor.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>

namespace quorvel::sync {

// A local recording made ready for its byte upload, or why it is not.
struct RecordingUploadFile {
    enum class Check {
        ready,
        notARegularFile,  // gone, unreadable attributes, a link, a folder or any other kind of entry
        empty,
        cannotOpen,
    };
    Check check = Check::cannotOpen;
    std::shared_ptr<platform::FileDescriptor> file;  // open for reading at its start when ready
    std::int64_t length = 0;                         // its size as measured on the open file
};

// The checks before a recording's bytes go out, in this order: the entry's own attributes (a link is
// not followed), its size, then opening it, again without following a link and without waiting on
// anything that is not a file. Blocking file-system work: call it on a worker.
RecordingUploadFile openRecordingForUpload(const std::filesystem::path& folder, std::string_view name);

} // namespace quorvel::sync
