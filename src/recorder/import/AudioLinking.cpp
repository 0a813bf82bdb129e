#include "recorder/import/AudioLinking.h"

#include "recorder/device/NumberText.h"

namespace quorvel::recorder {

std::optional<AudioLink> audioLinkFor(std::string_view downTime, std::span<const TavoAudioData> audioList)
{
    const double down = numberOf(downTime);
    // From the end: the first holding record found is the last one in list order.
    for (auto audio = audioList.rbegin(); audio != audioList.rend(); ++audio) {
        const double start = numberOf(audio->startTime1970Ms);
        // The end is rounded as text and read back, as the recording's own length is whole milliseconds.
        const double end = numberOf(roundedText(start + numberOf(audio->runningTimeMs)));
        if (start <= down && down <= end)
            return AudioLink{audio->fullFileName, roundedText(down - start)};
    }
    return std::nullopt;
}

} // namespace quorvel::recorder
