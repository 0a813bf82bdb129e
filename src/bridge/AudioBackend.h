#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

// Where the audio player's sound comes from: QtMultimedia in the program, a fake in tests.
namespace quorvel::bridge {

// One opened recording. Releasing it ends its playback and silences its events.
class AudioPlayback {
public:
    virtual ~AudioPlayback() = default;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual double currentTime() const = 0;  // seconds
    virtual void setCurrentTime(double seconds) = 0;
};

class AudioBackend {
public:
    // Delivered on the main thread, after open() has returned.
    struct Events {
        // The recording is ready to play and its length known; exactly one of loaded and failed comes.
        std::function<void(double durationSeconds)> loaded;
        std::function<void(int code, const std::string& text)> failed;
        // Playback reached the end of the recording.
        std::function<void()> finished;
    };

    virtual ~AudioBackend() = default;
    // Starts loading the file and returns at once.
    virtual std::unique_ptr<AudioPlayback> open(const std::filesystem::path& file, Events events) = 0;
};

// The audio plugin's entry for the player (QtMultimedia): a new backend.
using AudioBackendEntry = AudioBackend* (*)();
inline constexpr const char* kAudioBackendEntry = "quorvelAudioBackendV1";

} // namespace quorvel::bridge
