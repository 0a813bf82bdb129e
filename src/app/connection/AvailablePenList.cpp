/*
 * Matches device names against the supported name fragments and checks the plain MAC form, both
 * byte for byte with no case folding.
 */
#include "app/connection/AvailablePenList.h"

#include <algorithm>

namespace quorvel::app {

bool isAvailablePenName(std::string_view deviceName)
{
    return std::any_of(availablePenList.begin(), availablePenList.end(),
                       [&](std::string_view fragment) { return deviceName.find(fragment) != std::string_view::npos; });
}

bool isPlainMac(std::string_view mac)
{
    return mac.size() == 12 && std::all_of(mac.begin(), mac.end(), [](char c) {
               // Upper-case digits fail, so "A1B2C3D4E5F6" is rejected.
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

} // namespace quorvel::app
