#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::store {

// Opaque black, alpha in bits 24 to 31: the colour of every stroke the program stores.
inline constexpr std::int64_t kStrokeColorOpaqueBlack = 4278190080;

// One dot of a stored stroke. Dots are read and written only with their stroke.
struct ExtensionDotInfoData {
    ExtensionDotInfoData() = default;
    ExtensionDotInfoData(std::int64_t nTimeDelta, std::int64_t xtilt, std::int64_t ytilt, float force, float x,
                         float y, float twist)
        : nTimeDelta(nTimeDelta), force(force), x(x), y(y), xtilt(xtilt), ytilt(ytilt), twist(twist)
    {
    }

    std::string id;  // "<dataNumber>-<position>", set once the stroke is stored
    std::int64_t nTimeDelta = 0;
    float force = 0;
    float x = 0;
    float y = 0;
    std::int64_t xtilt = 0;
    std::int64_t ytilt = 0;
    float twist = 0;

    bool operator==(const ExtensionDotInfoData&) const = default;
};

// One stored stroke with its dots.
struct ExtensionStrokeData {
    std::int64_t dataNumber = 0;
    std::string account;
    std::string mac;
    std::string noteInfo;
    std::vector<ExtensionDotInfoData> dotInfo;
    std::string ombrithJsonStr;
    std::string dotContainerRectStr;
    std::string startTimeMilliSec;
    std::string writingTime;
    std::string endTimeMilliSec;
    std::int64_t penTipColor = 0;
    bool isSynchronized = false;

    // The next stroke number: the largest stored one + 1, or 0. Storing takes its number inside
    // the write transaction itself; this is for readers that only want to know.
    static std::int64_t incrementID();
};

} // namespace quorvel::store
