#pragma once

#include "pen/ble/CentralPort.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <string>

namespace quorvel::pen::ble {

// What one advertisement of a pen tells.
struct PenAdvertisementStruct {
    std::string mac;
    std::string subName;
    std::int64_t venderCode = 0;
    std::int64_t productCode = 0;
    std::int64_t colorCode = 0;

    PenAdvertisementStruct() = default;
    explicit PenAdvertisementStruct(const AdvertisementData& advertisementData);

    friend bool operator==(const PenAdvertisementStruct&, const PenAdvertisementStruct&) = default;
};

// Keyed coding under "mac", "subName", "venderCode", "productCode" and "colorCode", all required:
// decoding throws nlohmann::json::exception when one is missing or of the wrong type.
void to_json(nlohmann::json& json, const PenAdvertisementStruct& advertisement);
void from_json(const nlohmann::json& json, PenAdvertisementStruct& advertisement);

} // namespace quorvel::pen::ble
