#pragma once

#include "recorder/media/RecordingExporter.h"
#include "sync/core/RecordingDuration.h"

#include <string_view>

namespace quorvel::recorder {

// What the media plugin gives the program: the m4a export and the running-time reader on FFmpeg.
// FFmpeg pulls in about a hundred libraries, so the program opens the plugin on first use rather
// than at its start.
class MediaBackend {
public:
    virtual ~MediaBackend() = default;
    virtual RecordingExporter& exporter() = 0;
    virtual sync::RecordingDuration& recordingDuration() = 0;
};

// The plugin's one exported function, returning its backend for the life of the process. The name
// carries the interface's version, so that a plugin built against another one is not taken for
// this one. The plugin's trace lines go to `hostTrace`, the program's trace.
using MediaBackendEntry = MediaBackend* (*)(void (*hostTrace)(std::string_view line));
inline constexpr const char* kMediaBackendEntry = "quorvelMediaBackendV1";
// Its file, beside the program.
inline constexpr const char* kMediaPluginFileName = "quorvel-media.so";

} // namespace quorvel::recorder
