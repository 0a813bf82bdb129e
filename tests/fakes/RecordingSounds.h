#pragma once

#include "shell/desktop/Sounds.h"

#include <QString>
#include <QUrl>

#include <vector>

namespace quorvel::fakes {

// A sound output that only records what it would have played.
class RecordingSounds final : public shell::SoundOutput {
public:
    void play(const QUrl& sound) override { played.push_back(sound.toString()); }
    std::vector<QString> played;
};

} // namespace quorvel::fakes
