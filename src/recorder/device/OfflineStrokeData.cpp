/*
 * Builds stroke records from the device's texts, derives each stroke's end time, and finds a
 * stroke's slice of its dot file.
 */
#include "recorder/device/OfflineStrokeData.h"

#include "recorder/device/NumberText.h"

#include <algorithm>

namespace quorvel::recorder {

// id and upTime rely on member order. id is built before noteAddress is moved. upTime reads
// downTime and writingTime after they are set: "1000" and "250" give "1250", and a text that is no
// number counts as 0.
OfflineStrokeData::OfflineStrokeData(std::string noteAddress, std::string macText, std::string downTimeText,
                                     std::string writingTimeText, std::uint32_t color, int firstDot, int dots)
    : id(noteAddress + "_" + macText)
    , noteInfo(std::move(noteAddress))
    , mac(std::move(macText))
    , downTime(std::move(downTimeText))
    , writingTime(std::move(writingTimeText))
    , upTime(roundedText(numberOf(downTime) + numberOf(writingTime)))
    , penTipColor(color)
    , dotOffset(firstDot)
    , dotCount(dots)
{
}

std::span<const OfflineDotData> dotsOf(const OfflineStrokeData& stroke, const OfflineDotFile* dotFile)
{
    // A stroke with no dot file, or with zero or negative dots, gets an empty span.
    if (!dotFile || stroke.dotCount <= 0)
        return {};
    const std::int64_t size = static_cast<std::int64_t>(dotFile->dots.size());
    const std::int64_t first = std::clamp<std::int64_t>(stroke.dotOffset, 0, size);
    // The end is computed in 64 bits, so offset plus count cannot overflow int. With 100 dots,
    // offset 90 and count 20, the span is dots 90 to 99.
    const std::int64_t last = std::clamp<std::int64_t>(std::int64_t{stroke.dotOffset} + stroke.dotCount, first, size);
    return std::span(dotFile->dots).subspan(static_cast<std::size_t>(first), static_cast<std::size_t>(last - first));
}

} // namespace quorvel::recorder
