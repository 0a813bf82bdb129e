#include "store/DBFunctionForPenData.h"

#include "platform/Trace.h"
#include "store/records/RectText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorvel::store {

std::string cropDotContainerRect(std::span<const ExtensionDotInfoData> dots)
{
    float minX = 0, maxX = 0, minY = 0, maxY = 0;
    if (!dots.empty()) {
        const auto [left, right] = std::minmax_element(dots.begin(), dots.end(),
                                                       [](const auto& a, const auto& b) { return a.x < b.x; });
        const auto [top, bottom] = std::minmax_element(dots.begin(), dots.end(),
                                                       [](const auto& a, const auto& b) { return a.y < b.y; });
        minX = left->x;
        maxX = right->x;
        minY = top->y;
        maxY = bottom->y;
    }
    // Single precision like the coordinates, so the text stays short ("9.8", not "9.800000190734863").
    const float x = minX - 0.5f;
    const float y = minY - 0.5f;
    return rectText({x > 0 ? x : 0.0, y > 0 ? y : 0.0, std::fabs(maxX - minX) + 1.0f, std::fabs(maxY - minY) + 1.0f});
}

float timeIntervalBetween(std::string_view startMilliSec, std::string_view endMilliSec)
{
    const auto start = readDecimal(startMilliSec);
    if (!start) {
        platform::trace("start time is nil ...return");
        return 0;
    }
    const auto end = readDecimal(endMilliSec);
    if (!end) {
        platform::trace("end time is nil ...return");
        return 0;
    }
    const auto interval = static_cast<float>((*end - *start) / 1000);
    platform::trace("time interval :", interval);
    return interval;
}

std::string writingTimeText(std::string_view startMilliSec, std::string_view endMilliSec)
{
    const double milliseconds = readDecimal(endMilliSec).value_or(0) - readDecimal(startMilliSec).value_or(0);
    char buffer[400];
    // printf rounding, as the stored texts have always been written.
    std::snprintf(buffer, sizeof buffer, "%0.f", milliseconds);
    return buffer;
}

} // namespace quorvel::store
