#pragma once

#include <array>
#include <string_view>

namespace quorvel::app {

// Fragments of the Bluetooth device names of the pens the program supports: the maker's models
// and the pens its partners sell under their own names.
inline constexpr std::array<std::string_view, 15> availablePenList{
    "Zor Pen",     "ZorPen",     "ZorSmartPen", "Zor Slim",   "Zor Note",
    "Zor Pro",     "ZorLite",    "Zor Mini",    "Zor Ink",    "Zor Tab",
    "Quill Pen",   "Orchid Pen", "Lumen Pen",   "Marlo Pen",  "Kestrel Pen",
};

// A device name is supported when it contains one fragment anywhere, letter case as written.
bool isAvailablePenName(std::string_view deviceName);

// A MAC address as records, keys and notifications carry it: twelve lower-case hexadecimal digits.
bool isPlainMac(std::string_view mac);

} // namespace quorvel::app
