/*
 * Reads a recording's running time by opening it as an audio source; a file that will not open is
 * traced and has none.
 */
#include "recorder/media/MediaRecordingDuration.h"

#include "platform/Trace.h"

namespace quorvel::recorder {

std::optional<std::int64_t> MediaRecordingDuration::durationMicroseconds(const std::filesystem::path& recording)
{
    ExportFailure failure;
    const auto source = AudioSource::open(recording, read_, failure);
    if (!source) {
        platform::trace("no running time:", failure.message);
        return std::nullopt;
    }
    return source->durationMicroseconds();
}

} // namespace quorvel::recorder
