/*
 * Opens the media plugin lazily: the first call to backend() resolves the entry and keeps either
 * the backend or the reason it failed, and every later call returns that stored outcome without
 * trying again.
 */
#include "recorder/media/MediaPlugin.h"

#include "platform/Trace.h"
#include "recorder/media/MediaBackend.h"

namespace quorvel::recorder {

MediaPlugin::MediaPlugin(std::filesystem::path file) : library_(std::move(file), kMediaBackendEntry) {}

std::filesystem::path MediaPlugin::besideProgram()
{
    return platform::PluginLibrary::besideProgram(kMediaPluginFileName);
}

bool MediaPlugin::available() const
{
    return library_.available();
}

MediaBackend* MediaPlugin::backend(ExportFailure& failure)
{
    // Concurrent first calls from the export worker and the synchronisation open the library once;
    // the others wait and see the outcome.
    std::lock_guard lock(opening_);
    if (!opened_) {
        // Set before trying, so a failed open is never retried and its reason is traced only once.
        opened_ = true;
        if (auto entry = library_.entryAs<MediaBackendEntry>())
            backend_ = entry(&platform::emitTrace);
        else
            failure_.message = library_.failure();
        if (!backend_)
            platform::trace("recordings cannot be converted:", failure_.message);
    }
    // Each call without a backend copies the stored reason into the caller's failure.
    if (!backend_)
        failure = failure_;
    return backend_;
}

DurationProbe MediaPlugin::probeDuration(const std::vector<std::filesystem::path>& sources)
{
    DurationProbe probe;
    if (MediaBackend* media = backend(probe.failure))
        return media->exporter().probeDuration(sources);
    // Without a backend the probe has no seconds and the copied failure.
    return probe;
}

ExportResult MediaPlugin::exportM4a(const std::vector<std::filesystem::path>& sources,
                                    const std::filesystem::path& output, ExportControl& control)
{
    ExportResult result;
    if (MediaBackend* media = backend(result.failure))
        return media->exporter().exportM4a(sources, output, control);
    // A default result's status is failed, now with the copied reason.
    return result;
}

std::optional<std::int64_t> MediaPlugin::durationMicroseconds(const std::filesystem::path& recording)
{
    ExportFailure failure;
    if (MediaBackend* media = backend(failure))
        return media->recordingDuration().durationMicroseconds(recording);
    // The reason is dropped: a missing running time carries none.
    return std::nullopt;
}

} // namespace quorvel::recorder
