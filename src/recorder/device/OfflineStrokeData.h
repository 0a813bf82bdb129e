#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quorvel::recorder {

// One stroke of a device's stroke file. Times are decimal texts of milliseconds, as the
// import's later steps and the stored strokes keep them.
class OfflineStrokeData {
public:
    OfflineStrokeData(std::string noteInfo, std::string mac, std::string downTime, std::string writingTime,
                      std::uint32_t penTipColor, int dotOffset, int dotCount);

    std::string id;         // noteInfo "_" mac
    std::string noteInfo;   // section_owner_note_page
    std::string mac;        // twelve lower-case hexadecimal digits
    std::string downTime;   // milliseconds since 1970
    std::string writingTime;
    std::string upTime;     // downTime + writingTime
    std::uint32_t penTipColor = 0;
    int dotOffset = 0;      // index of the first dot in the dot file of the same key; may be out of range
    int dotCount = 0;
};

// One dot of a device's dot file: numbers only, the file's texts are kept once in OfflineDotFile.
// The small fields come last, so that a dot takes 20 bytes.
struct OfflineDotData {
    float force = 1.0f;  // the device records no pressure
    float x = 0;
    float y = 0;
    float twist = 0;
    std::uint8_t offlineDotTimeDelta = 0;
    std::uint8_t xtilt = 0;
    std::uint8_t ytilt = 0;
};

// A coordinate from its whole part and hundredths, in single precision; hundredths above 99 count as they are.
constexpr float dotCoordinate(std::uint16_t whole, std::uint8_t hundredths)
{
    return static_cast<float>(whole) + static_cast<float>(hundredths) / 100.0f;
}

// The dots of one dot file with the texts every dot of it shares.
struct OfflineDotFile {
    std::string id;        // the pen-data key: noteInfo "_" mac
    std::string noteInfo;  // section_owner_note, no page
    std::string mac;
    std::vector<OfflineDotData> dots;
};

// The stroke's dots within its dot file, clipped to the dots the file holds; none without a file.
std::span<const OfflineDotData> dotsOf(const OfflineStrokeData& stroke, const OfflineDotFile* dotFile);

} // namespace quorvel::recorder
