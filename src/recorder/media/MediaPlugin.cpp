#include "recorder/media/MediaPlugin.h"

#include "platform/Trace.h"
#include "recorder/media/MediaBackend.h"

#include <system_error>

#include <dlfcn.h>

namespace quorvel::recorder {

MediaPlugin::MediaPlugin(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path MediaPlugin::besideProgram()
{
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : program.parent_path() / kMediaPluginFileName;
}

bool MediaPlugin::available() const
{
    std::lock_guard lock(opening_);
    if (opened_)
        return backend_ != nullptr;
    std::error_code error;
    return std::filesystem::is_regular_file(file_, error);
}

MediaBackend* MediaPlugin::backend(ExportFailure& failure)
{
    std::lock_guard lock(opening_);
    if (!opened_) {
        opened_ = true;
        // Only a full path: a bare name would be looked for along the library path.
        // Never closed: FFmpeg's libraries keep state of their own until the process ends.
        if (!file_.is_absolute()) {
            failure_.message = "the media plugin has no place: " + file_.string();
        } else if (void* library = ::dlopen(file_.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            if (auto entry = reinterpret_cast<MediaBackendEntry>(::dlsym(library, kMediaBackendEntry)))
                backend_ = entry(&platform::emitTrace);
            else
                failure_.message = "the media plugin " + file_.string() + " has no " + kMediaBackendEntry;
        } else {
            const char* reason = ::dlerror();
            failure_.message = "the media plugin cannot be opened: " + std::string(reason ? reason : file_.string());
        }
        if (!backend_)
            platform::trace("recordings cannot be converted:", failure_.message);
    }
    if (!backend_)
        failure = failure_;
    return backend_;
}

DurationProbe MediaPlugin::probeDuration(const std::vector<std::filesystem::path>& sources)
{
    DurationProbe probe;
    if (MediaBackend* media = backend(probe.failure))
        return media->exporter().probeDuration(sources);
    return probe;
}

ExportResult MediaPlugin::exportM4a(const std::vector<std::filesystem::path>& sources,
                                    const std::filesystem::path& output, ExportControl& control)
{
    ExportResult result;
    if (MediaBackend* media = backend(result.failure))
        return media->exporter().exportM4a(sources, output, control);
    return result;
}

std::optional<std::int64_t> MediaPlugin::durationMicroseconds(const std::filesystem::path& recording)
{
    ExportFailure failure;
    if (MediaBackend* media = backend(failure))
        return media->recordingDuration().durationMicroseconds(recording);
    return std::nullopt;
}

} // namespace quorvel::recorder
