/*
 * Loads the audio plugin's backend on the first open() and passes each recording to it. While the
 * plugin's entry point has produced no backend, every open() asks the library for the entry again.
 * Until then, open() returns a playback that can only report why loading failed. backend_ owns
 * what the entry function returns, so the plugin's backend lives as long as this object.
 */
#include "bridge/PluginAudioBackend.h"

#include "platform/Trace.h"

#include <QObject>
#include <QTimer>

#include <cerrno>

namespace quorvel::bridge {
namespace {

// A recording that cannot load: its failure comes after open() has returned, as every backend's
// events do, and not once it is released.
class UnplayablePlayback final : public AudioPlayback {
public:
    UnplayablePlayback(std::string reason, AudioBackend::Events events)
    {
        // The failure is reported from a zero-delay timer, so the caller's failed callback runs
        // from the event loop after open() has returned, never inside it. The timer is tied to
        // context_, so destroying the playback before the loop turns cancels the report.
        QTimer::singleShot(0, &context_, [reason = std::move(reason), failed = std::move(events.failed)] {
            if (failed)
                failed(ENOENT, reason);
        });
    }
    void play() override {}
    void pause() override {}
    double currentTime() const override { return 0; }
    void setCurrentTime(double) override {}

private:
    QObject context_;
};

} // namespace

PluginAudioBackend::PluginAudioBackend(std::filesystem::path file) : library_(std::move(file), kAudioBackendEntry) {}

PluginAudioBackend::~PluginAudioBackend() = default;

std::unique_ptr<AudioPlayback> PluginAudioBackend::open(const std::filesystem::path& file, Events events)
{
    if (!backend_) {
        if (const auto entry = library_.entryAs<AudioBackendEntry>())
            backend_.reset(entry());
    }
    if (!backend_) {
        platform::trace("audio player:", library_.failure());
        return std::make_unique<UnplayablePlayback>(library_.failure(), std::move(events));
    }
    return backend_->open(file, std::move(events));
}

} // namespace quorvel::bridge
