#include "recorder/import/AudioLinking.h"

#include <gtest/gtest.h>

using namespace quorvel::recorder;

TEST(AudioLinking, LinksThePenDownToTheLastRecordingHoldingIt)
{
    const std::vector<TavoAudioData> recordings{
        {"single.m4a", "1000", "2000"},
        {"short.m4a", "0", "2.5"},  // its end rounds half to even: 2
        {"joined.m4a", "2500", "1000"},  // overlaps the single one
        {"unreadable.m4a", "soon", "long"},  // counts as starting at 0, lasting 0
    };
    const struct {
        const char* downTime;
        std::optional<AudioLink> link;
    } cases[] = {
        {"1000", AudioLink{"single.m4a", "0"}},
        {"3000", AudioLink{"joined.m4a", "500"}},  // the later entry wins
        {"2499.5", AudioLink{"single.m4a", "1500"}},  // half to even
        {"3500", AudioLink{"joined.m4a", "1000"}},  // the end itself links
        {"3501", std::nullopt},
        {"999", std::nullopt},
        {"2", AudioLink{"short.m4a", "2"}},
        {"3", std::nullopt},
        {"0", AudioLink{"unreadable.m4a", "0"}},
        {"not a time", AudioLink{"unreadable.m4a", "0"}},
    };
    for (const auto& expected : cases)
        EXPECT_EQ(audioLinkFor(expected.downTime, recordings), expected.link) << expected.downTime;
    EXPECT_EQ(audioLinkFor("1000", {}), std::nullopt);
}
