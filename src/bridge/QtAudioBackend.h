#pragma once

#include "bridge/AudioBackend.h"

namespace quorvel::bridge {

// Plays through QtMultimedia: one QMediaPlayer with its own audio output per opened recording, on
// the main thread.
class QtAudioBackend final : public AudioBackend {
public:
    std::unique_ptr<AudioPlayback> open(const std::filesystem::path& file, Events events) override;
    // Whether this machine has a media backend at all.
    static bool isAvailable();
};

} // namespace quorvel::bridge
