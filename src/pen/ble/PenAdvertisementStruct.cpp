/*
 * Reads a pen's advertisement into PenAdvertisementStruct and codes that struct as JSON. The MAC
 * comes from the first six manufacturer bytes as hex. The vendor, product and color codes come
 * from bytes 7 to 10 when there are at least 11 bytes. The sub-name is the local name; absent
 * parts keep their defaults.
 */
#include "pen/ble/PenAdvertisementStruct.h"

#include <nlohmann/json.hpp>

#include <cstdio>

namespace quorvel::pen::ble {
namespace {
// Two lowercase hex digits per byte; e.g. {0xAB, 0x01} gives "ab01".
std::string hexDigits(const std::uint8_t* bytes, std::size_t count)
{
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        char pair[3];
        std::snprintf(pair, sizeof pair, "%02x", bytes[i]);
        text += pair;
    }
    return text;
}

// What a too-short manufacturer entry reads as: never 12 digits, so it cannot pass for a pen's MAC.
std::string plainDescription(const std::vector<std::uint8_t>& bytes)
{
    return "{length = " + std::to_string(bytes.size()) + ", bytes = 0x" + hexDigits(bytes.data(), bytes.size()) + "}";
}
} // namespace

PenAdvertisementStruct::PenAdvertisementStruct(const AdvertisementData& advertisementData)
{
    if (const auto& data = advertisementData.manufacturerData) {
        // Example: the two bytes {0x01, 0x02} read as "{length = 2, bytes = 0x0102}".
        mac = data->size() >= 6 ? hexDigits(data->data(), 6) : plainDescription(*data);
        if (data->size() >= 11) {
            // Little-endian from bytes 7 and 8; e.g. 0x34, 0x12 gives 0x1234 = 4660. Byte 6 is not
            // read.
            venderCode = (*data)[7] | (*data)[8] << 8;
            productCode = (*data)[9];
            colorCode = (*data)[10];
        }
    }
    subName = advertisementData.localName.value_or(std::string{});
}

void to_json(nlohmann::json& json, const PenAdvertisementStruct& advertisement)
{
    json = nlohmann::json{{"mac", advertisement.mac},
                          {"subName", advertisement.subName},
                          {"venderCode", advertisement.venderCode},
                          {"productCode", advertisement.productCode},
                          {"colorCode", advertisement.colorCode}};
}

void from_json(const nlohmann::json& json, PenAdvertisementStruct& advertisement)
{
    json.at("mac").get_to(advertisement.mac);
    json.at("subName").get_to(advertisement.subName);
    json.at("venderCode").get_to(advertisement.venderCode);
    json.at("productCode").get_to(advertisement.productCode);
    json.at("colorCode").get_to(advertisement.colorCode);
}

} // namespace quorvel::pen::ble
