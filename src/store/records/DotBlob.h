#pragma once

#include "store/records/ExtensionStrokeData.h"

#include <cstdint>
#include <span>
#include <vector>

namespace quorvel::store {

// A stroke's dots as one packed little-endian blob of fixed-size records, in writing order:
// time delta (i32), force, x, y (f32), x tilt, y tilt (i32), twist (f32). The pen reports the
// integers in 8 or 16 bits; wider values saturate.
inline constexpr std::size_t kPackedDotSize = 28;

std::vector<std::uint8_t> packDots(std::span<const ExtensionDotInfoData> dots);

// Ids are made from the stroke's number; a trailing partial record (a damaged row) is dropped.
std::vector<ExtensionDotInfoData> unpackDots(std::span<const std::uint8_t> blob, std::int64_t dataNumber);

} // namespace quorvel::store
