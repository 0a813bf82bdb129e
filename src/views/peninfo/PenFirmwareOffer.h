#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace quorvel::views {

// A firmware file the maker's list offers for a pen's model, in place of the version it runs.
struct PenFirmwareOffer {
    std::string deviceName;  // the model code the list is keyed by, as the pen reported it
    std::string version;     // fwServerVer
    std::string location;    // fwServerLoc: below the firmware base address
    std::int64_t size = 0;   // the file's exact size

    friend bool operator==(const PenFirmwareOffer&, const PenFirmwareOffer&) = default;
};

// Looks a pen's model up in the maker's firmware list: an offer when the list names another
// version than `penVersion`, none otherwise or when the list cannot be had. `done` runs at most
// once, on the GUI thread.
using PenFirmwareLookUp = std::function<void(const std::string& model, const std::string& penVersion,
                                             std::function<void(std::optional<PenFirmwareOffer>)> done)>;

} // namespace quorvel::views
