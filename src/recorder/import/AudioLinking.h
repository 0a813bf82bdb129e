#pragma once

#include "recorder/device/TavoRecords.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::recorder {

// Where a stroke's pen-down falls in a recording.
struct AudioLink {
    std::string fileName;    // the recording's m4a name
    std::string playTimeMs;  // pen-down minus the recording's start, whole milliseconds
    bool operator==(const AudioLink&) const = default;
};

// The recording holding the pen-down time, both ends included; the last holding one in list order
// wins, so a joined session beats a single recording it overlaps. Times that do not read count as 0.
std::optional<AudioLink> audioLinkFor(std::string_view downTime, std::span<const TavoAudioData> audioList);

} // namespace quorvel::recorder
