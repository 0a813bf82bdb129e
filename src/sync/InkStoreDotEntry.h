#pragma once

#include "store/records/ExtensionStrokeData.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The ink store's dot format: 17 bytes per dot, little-endian: time delta (u16), force, x, y
// (IEEE float32), x tilt, y tilt, twist (one byte each).
namespace quorvel::sync {

inline constexpr std::size_t kInkStoreDotEntrySize = 17;

// Values outside a field's range are clamped into it (a NaN twist counts as 0); the twist is then
// cut toward zero.
void appendInkStoreDotEntry(const store::ExtensionDotInfoData& dot, std::vector<std::uint8_t>& to);
void appendInkStoreDotEntries(std::span<const store::ExtensionDotInfoData> dotInfo, std::vector<std::uint8_t>& to);

// The dot text of a stroke: the Base64 of its entries; "" without dots.
std::string inkStoreDotText(std::span<const store::ExtensionDotInfoData> dotInfo);

// Reading the entries back. Any 17 bytes are a dot: no value is tested.
struct InkServerDataParser {
    // One dot per complete entry, in order; a trailing run shorter than an entry is dropped. Ids stay empty.
    static std::vector<store::ExtensionDotInfoData> parseDotInfoData(std::span<const std::uint8_t> bytes);
    // The dot of one entry; nothing for fewer bytes than an entry.
    static std::optional<store::ExtensionDotInfoData> makeDotInfoData(std::span<const std::uint8_t> entry);
};

} // namespace quorvel::sync
