#pragma once

#include "store/records/ExtensionStrokeData.h"

#include <cmath>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::store {

// Whether both coordinates of a dot are numbers (neither infinite nor NaN); other dots are not stored.
// Inline: it is asked for every dot of every stroke stored.
inline bool hasFiniteCoordinates(const ExtensionDotInfoData& dot)
{
    return std::isfinite(dot.x) && std::isfinite(dot.y);
}

// The rectangle text of a stroke's dots with finite coordinates: from 0.5 before their smallest to
// 0.5 past their largest coordinate on each axis, the origin held at 0 where it would be 0 or less;
// no such dots give {{0, 0}, {1, 1}}. Every number of it is finite.
std::string cropDotContainerRect(std::span<const ExtensionDotInfoData> dots);

// (end - start) / 1000: the seconds between two decimal texts of milliseconds; 0 when either
// does not read as a number.
float timeIntervalBetween(std::string_view startMilliSec, std::string_view endMilliSec);

// A stroke's writing time: end minus start in milliseconds, rounded, without a decimal point;
// a time text that does not read counts as 0.
std::string writingTimeText(std::string_view startMilliSec, std::string_view endMilliSec);

} // namespace quorvel::store
