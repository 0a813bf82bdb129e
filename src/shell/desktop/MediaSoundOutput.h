#pragma once

#include "shell/desktop/Sounds.h"

#include <functional>
#include <memory>
#include <string>

class QAudioOutput;
class QMediaPlayer;

namespace quorvel::shell {

// Sounds through QtMultimedia: one player, replaced for every sound, so a new sound stops the one
// before. Lives in the audio plugin; a player's error goes to `failed`.
class MediaSoundOutput final : public SoundOutput {
public:
    explicit MediaSoundOutput(std::function<void(const std::string&)> failed);
    ~MediaSoundOutput() override;
    void play(const QUrl& sound) override;

private:
    std::function<void(const std::string&)> failed_;
    std::unique_ptr<QAudioOutput> audio_;
    std::unique_ptr<QMediaPlayer> player_;
};

} // namespace quorvel::shell
