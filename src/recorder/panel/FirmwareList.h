#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::recorder {

// The firmware file the maker offers for one model.
struct Common {
    std::string version;   // compared as a text with the device's "SoftwareVersion"
    std::string location;  // its path below the firmware base address
    std::int64_t size = 0;
    std::string build;
};

// One model's entry of the firmware list; its JSON member is "COMMON".
struct FirmwareDataValue {
    Common common;
};

// The firmware list "firmware_all_3.json": model code to entry.
using FirmwareInfoData = std::map<std::string, FirmwareDataValue>;

// Every member named above is required and of its type ("size" a whole number); others are ignored.
// One entry that fails fails the whole list: none, and why in `why`.
std::optional<FirmwareInfoData> decodeFirmwareList(std::string_view body, std::string& why);

} // namespace quorvel::recorder
