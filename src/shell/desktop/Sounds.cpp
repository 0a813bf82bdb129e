#include "shell/desktop/Sounds.h"

#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/NamesAndKeys.h"

#include <QAudioOutput>
#include <QFile>
#include <QMediaPlayer>

namespace quorvel::shell {
namespace {

class MediaSoundOutput final : public SoundOutput {
public:
    void play(const QUrl& sound) override
    {
        // The new player replaces the old one, which stops with it.
        player_ = std::make_unique<QMediaPlayer>();
        audio_ = std::make_unique<QAudioOutput>();
        player_->setAudioOutput(audio_.get());
        QObject::connect(player_.get(), &QMediaPlayer::errorOccurred, player_.get(),
                         [](QMediaPlayer::Error, const QString& error) {
                             platform::trace("Sound Play Error :", error.toStdString());
                         });
        player_->setSource(sound);
        player_->play();
    }

    ~MediaSoundOutput() override
    {
        player_.reset();  // before its audio output
    }

private:
    std::unique_ptr<QAudioOutput> audio_;
    std::unique_ptr<QMediaPlayer> player_;
};

std::shared_ptr<SoundOutput>& installedOutput()
{
    static std::shared_ptr<SoundOutput> output;
    return output;
}

const char* resourceName(SoundEffect effect)
{
    switch (effect) {
    case SoundEffect::connected: return "connected";
    case SoundEffect::disconnected: return "disconnected";
    case SoundEffect::lowBattery: return "lowBattery";
    }
    return "";
}

} // namespace

std::shared_ptr<SoundOutput> makeMediaSoundOutput()
{
    return std::make_shared<MediaSoundOutput>();
}

void setSoundOutput(std::shared_ptr<SoundOutput> output)
{
    installedOutput() = std::move(output);
}

void playSound(SoundEffect effect, const platform::UserDefaults& defaults)
{
    const QString path = QStringLiteral(":/sounds/%1.mp3").arg(QLatin1String(resourceName(effect)));
    if (!QFile::exists(path)) {
        platform::trace("sound url not found...");
        return;
    }
    if (!defaults.boolForKey(defaultsKey::isBGMOn)) {
        platform::trace("BGM State is OFF !!");
        return;
    }
    if (const std::shared_ptr<SoundOutput> output = installedOutput())
        output->play(QUrl(QStringLiteral("qrc") + path));
}

} // namespace quorvel::shell
