#pragma once

#include <functional>
#include <string>

namespace quorvel::shell {

class SoundOutput;

// The audio plugin carries QtMultimedia (and PulseAudio under it), opened with the first sound or
// recording played, so that a start loads none of it. Its file, beside the program:
inline constexpr const char* kAudioPluginFileName = "quorvel-audio.so";

// Its entry for the sounds: a new output whose player errors go to `failed`. The name carries the
// interface's version, so that a plugin built against another one is not taken for this one.
using SoundOutputEntry = SoundOutput* (*)(std::function<void(const std::string&)> failed);
inline constexpr const char* kSoundOutputEntry = "quorvelSoundOutputV1";

} // namespace quorvel::shell
