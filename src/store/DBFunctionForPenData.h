#pragma once

#include "store/records/ExtensionStrokeData.h"

#include <span>
#include <string>
#include <string_view>

namespace quorvel::store {

// The rectangle text of a stroke: from 0.5 before its smallest to 0.5 past its largest
// coordinate on each axis, the origin held at 0 where it would be 0 or less; no dots give
// {{0, 0}, {1, 1}}.
std::string cropDotContainerRect(std::span<const ExtensionDotInfoData> dots);

// (end - start) / 1000: the seconds between two decimal texts of milliseconds; 0 when either
// does not read as a number.
float timeIntervalBetween(std::string_view startMilliSec, std::string_view endMilliSec);

// A stroke's writing time: end minus start in milliseconds, rounded, without a decimal point;
// a time text that does not read counts as 0.
std::string writingTimeText(std::string_view startMilliSec, std::string_view endMilliSec);

} // namespace quorvel::store
