#pragma once

#include <string>

namespace quorvel::recorder {

// What the device panel shows of a volume's use, as texts and the gauge's image name. Numbers are
// written with a point whatever the user's locale: they sit beside the fixed "GB".
struct StorageDisplay {
    std::string usedText;     // gigabytes used, "%.2f" ("%.3f" under 0.01)
    std::string totalText;    // "GB / " + total "%.2f" + "GB"
    std::string percentText;  // used percent + " %"
    int usedPercent = 0;
    std::string gaugeImage;   // "ic-graph-0" to "ic-graph-10"
};

// From the file system's total and free bytes, each first turned into gigabytes (2^30 bytes) with
// three decimals. A size that rounds to 0 shows 0 % rather than no number.
StorageDisplay storageDisplay(double totalBytes, double freeBytes);

} // namespace quorvel::recorder
