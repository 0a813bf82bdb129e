#pragma once

#include "pen/hub/PenHubShell.h"

#include <QUrl>

#include <memory>

namespace quorvel::platform {
class UserDefaults;
}

namespace quorvel::shell {

using pen::SoundEffect;

// Where sounds go. The program makes one output and hands it down; it keeps one player and replaces it
// for every sound, so a new sound stops the one before. Tests give a recording fake.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual void play(const QUrl& sound) = 0;
};

std::shared_ptr<SoundOutput> makeMediaSoundOutput();  // QMediaPlayer, in the audio plugin

// Plays the effect's file (resources/sounds/<case name>.mp3) on `output` when "isBGMOn" is true;
// main thread.
void playSound(SoundEffect effect, const platform::UserDefaults& defaults, SoundOutput& output);

} // namespace quorvel::shell
