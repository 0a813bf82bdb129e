#include "shell/desktop/MediaSoundOutput.h"

#include <QAudioOutput>
#include <QMediaPlayer>

namespace quorvel::shell {

MediaSoundOutput::MediaSoundOutput(std::function<void(const std::string&)> failed) : failed_(std::move(failed)) {}

MediaSoundOutput::~MediaSoundOutput()
{
    player_.reset();  // before its audio output
}

void MediaSoundOutput::play(const QUrl& sound)
{
    // The new player replaces the old one, which stops with it.
    player_ = std::make_unique<QMediaPlayer>();
    audio_ = std::make_unique<QAudioOutput>();
    player_->setAudioOutput(audio_.get());
    QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, player_.get(),
                     [failed = failed_](QMediaPlayer::Error, const QString& error) {
                         if (failed)
                             failed(error.toStdString());
                     });
    player_->setSource(sound);
    player_->play();
}

} // namespace quorvel::shell
