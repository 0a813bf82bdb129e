// The media plugin's entry: FFmpeg's exporter and running-time reader behind the program's interface.
#include "platform/Trace.h"
#include "recorder/media/M4aExporter.h"
#include "recorder/media/MediaBackend.h"
#include "recorder/media/MediaRecordingDuration.h"

#include <type_traits>

namespace quorvel::recorder {
namespace {

class FfmpegBackend final : public MediaBackend {
public:
    RecordingExporter& exporter() override { return exporter_; }
    sync::RecordingDuration& recordingDuration() override { return duration_; }

private:
    M4aExporter exporter_;
    MediaRecordingDuration duration_;
};

} // namespace
} // namespace quorvel::recorder

extern "C" __attribute__((visibility("default"))) quorvel::recorder::MediaBackend*
quorvelMediaBackendV1(void (*hostTrace)(std::string_view line))
{
    static_assert(std::is_same_v<decltype(&quorvelMediaBackendV1), quorvel::recorder::MediaBackendEntry>);
    // A plugin with its own copy of the trace hands its lines on to the program's. Where it shares the
    // program's (a build of shared libraries), a sink that hands them on would call itself.
    if (hostTrace && hostTrace != &quorvel::platform::emitTrace)
        quorvel::platform::setTraceSink([hostTrace](std::string_view line) { hostTrace(line); });
    static quorvel::recorder::FfmpegBackend backend;
    return &backend;
}
