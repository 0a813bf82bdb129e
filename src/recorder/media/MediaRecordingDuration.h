#pragma once

#include "recorder/media/AudioSource.h"
#include "sync/core/RecordingDuration.h"

namespace quorvel::recorder {

// The synchronisation's reader of a recording's running time, on the media library: the container's
// duration, else its audio stream's. A file that does not open as audio has none.
class MediaRecordingDuration final : public sync::RecordingDuration {
public:
    explicit MediaRecordingDuration(SourceRead read = systemSourceRead()) : read_(std::move(read)) {}

    std::optional<std::int64_t> durationMicroseconds(const std::filesystem::path& recording) override;

private:
    SourceRead read_;
};

} // namespace quorvel::recorder
