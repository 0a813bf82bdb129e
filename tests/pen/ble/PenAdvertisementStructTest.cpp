/*
 * Tests how PenAdvertisementStruct decodes AdvertisementData and how it converts to and from
 * nlohmann::json. The first test tabulates manufacturer-byte lengths against the fields they
 * yield. The second checks the round trip, then that removing any key or giving a wrong type makes
 * decoding throw.
 */
#include "pen/ble/PenAdvertisementStruct.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace quorvel::pen::ble;

namespace {
// Gives an advertisement with only manufacturer bytes and no name or services.
AdvertisementData withManufacturer(std::vector<std::uint8_t> bytes)
{
    AdvertisementData data;
    data.manufacturerData = std::move(bytes);
    return data;
}
} // namespace

TEST(PenAdvertisementStruct, ManufacturerBytesGiveTheMacAndCodesAtTheirOffsets)
{
    const struct {
        const char* name;
        AdvertisementData data;
        PenAdvertisementStruct expected;
    } cases[] = {
        {"full", withManufacturer({0xA1, 0xB2, 0xC3, 0xD4, 0xE5, 0xF6, 0x00, 0x34, 0x12, 0x05, 0x07, 0x99}),
         [] { PenAdvertisementStruct s; s.mac = "a1b2c3d4e5f6"; s.venderCode = 4660; s.productCode = 5; s.colorCode = 7; return s; }()},
        {"eight bytes", withManufacturer({0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x00, 0x34}),
         [] { PenAdvertisementStruct s; s.mac = "0a0b0c0d0e0f"; return s; }()},
        {"ten bytes", withManufacturer({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
         [] { PenAdvertisementStruct s; s.mac = "010203040506"; return s; }()},
        {"too short for a mac", withManufacturer({0xA1, 0xB2}),
         [] { PenAdvertisementStruct s; s.mac = "{length = 2, bytes = 0xa1b2}"; return s; }()},
        {"no manufacturer entry", AdvertisementData{}, PenAdvertisementStruct{}},
        {"name", [] { AdvertisementData d; d.localName = "Zor Pen"; return d; }(),
         [] { PenAdvertisementStruct s; s.subName = "Zor Pen"; return s; }()},
    };
    // Shows that the codes need all eleven bytes: with ten or eight bytes only the MAC is decoded
    // and the codes keep their defaults. Fewer than six bytes gives a text description of the
    // bytes instead of a MAC, and trailing bytes past the eleventh are ignored.
    for (const auto& c : cases)
        EXPECT_EQ(PenAdvertisementStruct(c.data), c.expected) << c.name;
}

TEST(PenAdvertisementStruct, KeyedCodingRoundTripsAndRequiresEveryKey)
{
    PenAdvertisementStruct advertisement;
    advertisement.mac = "a1b2c3d4e5f6";
    advertisement.subName = "Zor";
    advertisement.venderCode = 4660;
    advertisement.productCode = 5;
    advertisement.colorCode = 7;

    // The key is spelled "venderCode", as the field is.
    const nlohmann::json json = advertisement;
    EXPECT_EQ(json.at("venderCode"), 4660);
    EXPECT_EQ(json.get<PenAdvertisementStruct>(), advertisement);

    // Each key is removed in turn from a full copy, so each removal is tested alone.
    for (const char* key : {"mac", "subName", "venderCode", "productCode", "colorCode"}) {
        nlohmann::json missing = json;
        missing.erase(key);
        EXPECT_THROW(missing.get<PenAdvertisementStruct>(), nlohmann::json::exception) << key;
    }
    nlohmann::json wrongType = json;
    // A string where an integer is expected must throw too.
    wrongType["colorCode"] = "7";
    EXPECT_THROW(wrongType.get<PenAdvertisementStruct>(), nlohmann::json::exception);
}
