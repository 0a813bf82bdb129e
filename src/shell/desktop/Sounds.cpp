/*
 * playSound turns an effect into a resource path and checks that the file exists and that the
 * "isBGMOn" default is on. It then gives the output a qrc URL. makeMediaSoundOutput returns a
 * PluginSoundOutput. That output asks the audio plugin for its versioned entry at the first play,
 * and keeps the output the entry makes for every later sound.
 */
#include "shell/desktop/Sounds.h"

#include "platform/PluginLibrary.h"
#include "platform/Trace.h"
#include "platform/UserDefaults.h"
#include "shell/NamesAndKeys.h"
#include "shell/desktop/AudioPlugin.h"

#include <QFile>

namespace quorvel::shell {
namespace {

// The plugin's output, opened with the first sound played; without the plugin no sound plays.
class PluginSoundOutput final : public SoundOutput {
public:
    PluginSoundOutput() : library_(platform::PluginLibrary::besideProgram(kAudioPluginFileName), kSoundOutputEntry) {}

    void play(const QUrl& sound) override
    {
        if (!output_) {
            const auto entry = library_.entryAs<SoundOutputEntry>();
            // When the entry is missing, nothing is kept, so every later play asks again and
            // traces the failure again.
            if (!entry) {
                platform::trace("Sound Play Error :", library_.failure());
                return;
            }
            // The entry hands back a raw pointer, which this object then owns; the player's errors
            // are only traced.
            output_.reset(entry([](const std::string& error) { platform::trace("Sound Play Error :", error); }));
        }
        output_->play(sound);
    }

private:
    platform::PluginLibrary library_;
    std::unique_ptr<SoundOutput> output_;
};

const char* resourceName(SoundEffect effect)
{
    switch (effect) {
    case SoundEffect::connected: return "connected";
    case SoundEffect::disconnected: return "disconnected";
    case SoundEffect::lowBattery: return "lowBattery";
    }
    // An effect outside the cases gives an empty name, so the path below names no file and the
    // sound is skipped with a trace.
    return "";
}

} // namespace

std::shared_ptr<SoundOutput> makeMediaSoundOutput()
{
    return std::make_shared<PluginSoundOutput>();
}

void playSound(SoundEffect effect, const platform::UserDefaults& defaults, SoundOutput& output)
{
    // For example, lowBattery gives ":/sounds/lowBattery.mp3", and below the URL
    // "qrc:/sounds/lowBattery.mp3".
    const QString path = QStringLiteral(":/sounds/%1.mp3").arg(QLatin1String(resourceName(effect)));
    if (!QFile::exists(path)) {
        platform::trace("sound url not found...");
        return;
    }
    // Checked after the file, so a missing file is traced even with sounds off.
    if (!defaults.boolForKey(defaultsKey::isBGMOn)) {
        platform::trace("BGM State is OFF !!");
        return;
    }
    output.play(QUrl(QStringLiteral("qrc") + path));
}

} // namespace quorvel::shell
