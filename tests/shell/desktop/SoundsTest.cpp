// Sounds play only when switched on, each from its own file.
#include "fakes/RecordingSounds.h"
#include "fakes/TraceCapture.h"
#include "platform/UserDefaults.h"
#include "shell/NamesAndKeys.h"
#include "shell/desktop/Sounds.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <vector>

using namespace quorvel;
using namespace quorvel::shell;

namespace {

// RecordingSounds collects the URLs it is asked to play. The in-memory defaults start without an
// isBGMOn key, which is the absent-switch case.
class Sounds : public ::testing::Test {
protected:
    fakes::RecordingSounds output_;
    platform::InMemoryUserDefaults defaults_;
};

// Every effect, played in turn by each loop below.
constexpr SoundEffect kEffects[] = {SoundEffect::connected, SoundEffect::disconnected, SoundEffect::lowBattery};

} // namespace

TEST_F(Sounds, StaySilentWhileTheSwitchIsAbsentOrOff)
{
    // The capture collects trace lines written while it exists.
    const fakes::TraceCapture trace;
    for (const SoundEffect effect : kEffects)
        playSound(effect, defaults_, output_);
    defaults_.set(defaultsKey::isBGMOn, false);
    for (const SoundEffect effect : kEffects)
        playSound(effect, defaults_, output_);
    const std::vector<std::string> lines = trace.lines();
    EXPECT_TRUE(output_.played.empty());
    // 3 effects times 2 rounds (switch absent, then off) gives 6. Each silenced call writes one
    // line.
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "BGM State is OFF !!\n"), 6);
}

TEST_F(Sounds, PlayTheirOwnFileWhenSwitchedOn)
{
    defaults_.set(defaultsKey::isBGMOn, true);
    for (const SoundEffect effect : kEffects)
        playSound(effect, defaults_, output_);
    EXPECT_EQ(output_.played, (std::vector<QString>{QStringLiteral("qrc:/sounds/connected.mp3"),
                                                     QStringLiteral("qrc:/sounds/disconnected.mp3"),
                                                     QStringLiteral("qrc:/sounds/lowBattery.mp3")}));
    for (const QString& url : output_.played)
        EXPECT_GT(QFile(url.mid(3)).size(), 1000) << url.toStdString();
}
