#pragma once

#include "pen/Bytes.h"
#include "pen/Dot.h"
#include "pen/PenTypes.h"

#include <cstdint>
#include <vector>

namespace quorvel::pen {

enum class OfflineTransPosition : std::uint8_t { Start = 0, Middle = 1, End = 2 };

// One stroke stored in the pen. Its dots carry no absolute time or page: the receiver works them
// out from the stroke and chunk headers.
struct OffLineStroke {
    std::uint32_t pageId = 0;
    std::int64_t downTime = 0;
    std::int64_t upTime = 0;
    PenTipType penTipType = PenTipType::Normal;
    PenColor penTipColor;
    std::uint16_t dotCount = 0; // as the pen sent it; dots with a bad checksum are not in dotArray
    std::vector<Dot> dotArray;
};

// One chunk of stored strokes with its header.
struct OffLineData {
    std::uint16_t packetId = 0;
    std::uint8_t isZip = 0;
    std::uint16_t sizeBeforeZip = 0;
    std::uint16_t sizeAfterZip = 0;
    OfflineTransPosition trasPosition = OfflineTransPosition::Start;
    std::uint8_t sectionId = 0;
    std::uint32_t ownerId = 0;
    std::uint32_t noteId = 0;
    std::uint16_t nNumOfStrokes = 0;
    std::vector<OffLineStroke> strokeArray;
};

} // namespace quorvel::pen
