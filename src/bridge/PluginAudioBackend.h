#pragma once

#include "bridge/AudioBackend.h"
#include "platform/PluginLibrary.h"
#include "shell/desktop/AudioPlugin.h"

namespace quorvel::bridge {

// The program's player sound: the audio plugin's QtMultimedia backend, opened with the first
// recording played, so that a start loads none of QtMultimedia. Without the plugin every recording
// fails to load, saying why. Main thread.
class PluginAudioBackend final : public AudioBackend {
public:
    explicit PluginAudioBackend(std::filesystem::path file = platform::PluginLibrary::besideProgram(shell::kAudioPluginFileName));
    ~PluginAudioBackend() override;
    std::unique_ptr<AudioPlayback> open(const std::filesystem::path& file, Events events) override;

private:
    platform::PluginLibrary library_;
    std::unique_ptr<AudioBackend> backend_;
};

} // namespace quorvel::bridge
