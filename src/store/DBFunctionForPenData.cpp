#include "store/DBFunctionForPenData.h"

#include "platform/Trace.h"
#include "store/records/RectText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quorvel::store {

namespace {

// Single precision like the coordinates where it holds the value, so the text stays short ("9.8", not
// "9.800000190734863"); double beyond the float range, which coordinates far apart can reach.
double narrowedIfItFits(double value)
{
    const float narrow = static_cast<float>(value);
    return std::isfinite(narrow) ? narrow : value;
}

} // namespace

std::string cropDotContainerRect(std::span<const ExtensionDotInfoData> dots)
{
    double minX = 0, maxX = 0, minY = 0, maxY = 0;
    bool first = true;
    for (const ExtensionDotInfoData& dot : dots) {
        if (!hasFiniteCoordinates(dot))
            continue;
        if (first) {
            minX = maxX = dot.x;
            minY = maxY = dot.y;
            first = false;
            continue;
        }
        minX = std::min<double>(minX, dot.x);
        maxX = std::max<double>(maxX, dot.x);
        minY = std::min<double>(minY, dot.y);
        maxY = std::max<double>(maxY, dot.y);
    }
    // In double, floats at most about 6.8e38 apart stay finite.
    const double x = narrowedIfItFits(minX - 0.5);
    const double y = narrowedIfItFits(minY - 0.5);
    return rectText({x > 0 ? x : 0.0, y > 0 ? y : 0.0, narrowedIfItFits(maxX - minX + 1.0),
                     narrowedIfItFits(maxY - minY + 1.0)});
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
