#pragma once

#include "recorder/device/PenDataReader.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace quorvel::recorder {

// One device pen-data file after staging: copied (unless of another kind) and read.
struct StagedPenData {
    PenDataRead read;
    std::filesystem::path staged;  // empty when nothing was copied
    std::string error;             // why the copy failed; empty otherwise
    bool failed() const { return !error.empty() || !succeeded(read.outcome); }
};

// Copies the import's pen-data files into a private staging folder under names of its own
// ("pd-0001.bin", …) and reads the copies. Never follows a link, never replaces a file, never
// copies more than a device file can hold. One per import, used on the import queue only.
class PenDataStaging {
public:
    explicit PenDataStaging(std::filesystem::path folder) : folder_(std::move(folder)) {}

    // The next file, in list order. `stop` is looked at while copying.
    StagedPenData stage(const std::filesystem::path& deviceFile, const std::atomic<bool>& stop);

private:
    std::filesystem::path folder_;
    int nextNumber_ = 1;
    std::vector<std::uint8_t> buffer_;
    std::set<std::pair<PenDataOutcome, std::string>> filedKeys_;
};

} // namespace quorvel::recorder
