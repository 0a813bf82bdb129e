#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

namespace quorvel::sync {

// How long a recording in the recording folder runs. The program's reader is the media library's
// (the recording device's media code provides it); tests give their own. Called on a worker queue,
// never on the main thread, one call at a time.
class RecordingDuration {
public:
    virtual ~RecordingDuration() = default;
    // Whole microseconds; none when the file is missing, unreadable or holds no audio.
    virtual std::optional<std::int64_t> durationMicroseconds(const std::filesystem::path& recording) = 0;
};

} // namespace quorvel::sync
