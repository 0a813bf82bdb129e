#include "recorder/panel/StorageDisplay.h"

#include "views/PanelLooks.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace quorvel::recorder {
namespace {

// Bytes to gigabytes with three decimals, halves away from zero.
double gigabytes(double bytes)
{
    return std::round(bytes / 1073741824.0 * 1000) / 1000;
}

// printf's "%.Nf", but never with the locale's decimal comma.
std::string fixed(double value, int decimals)
{
    char text[64];
    const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return std::string(text, result.ptr);
}

} // namespace

StorageDisplay storageDisplay(double totalBytes, double freeBytes)
{
    const double total = gigabytes(totalBytes);
    const double free = gigabytes(freeBytes);
    const double used = total - free;
    StorageDisplay display;
    display.totalText = "GB / " + fixed(total, 2) + "GB";
    display.usedText = fixed(used, used < 0.01 ? 3 : 2);
    // A volume whose size rounds to 0 has no share to show: it counts as unused. Free space is never
    // more than all of it.
    const double freePercent = free / total * 100;
    display.usedPercent = std::isfinite(freePercent) ? 100 - static_cast<int>(std::clamp(freePercent, 0.0, 100.0)) : 0;
    display.percentText = std::to_string(display.usedPercent) + " %";
    display.gaugeImage = views::storageGaugeImage(display.usedPercent);
    return display;
}

} // namespace quorvel::recorder
