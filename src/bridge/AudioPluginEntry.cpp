// The audio plugin's entries: the player's backend and the sounds' output, on QtMultimedia.
#include "bridge/QtAudioBackend.h"
#include "shell/desktop/AudioPlugin.h"
#include "shell/desktop/MediaSoundOutput.h"

#include <type_traits>

// extern "C" with default visibility exports the name unmangled; the assert keeps its type equal
// to AudioBackendEntry. The caller owns the new backend.
extern "C" __attribute__((visibility("default"))) quorvel::bridge::AudioBackend* quorvelAudioBackendV1()
{
    static_assert(std::is_same_v<decltype(&quorvelAudioBackendV1), quorvel::bridge::AudioBackendEntry>);
    return new quorvel::bridge::QtAudioBackend;
}

extern "C" __attribute__((visibility("default"))) quorvel::shell::SoundOutput*
quorvelSoundOutputV1(std::function<void(const std::string&)> failed)
{
    // Same check against SoundOutputEntry; the failure callback is passed on to the output.
    static_assert(std::is_same_v<decltype(&quorvelSoundOutputV1), quorvel::shell::SoundOutputEntry>);
    return new quorvel::shell::MediaSoundOutput(std::move(failed));
}
