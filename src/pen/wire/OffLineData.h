#pragma once

#include "pen/wire/Bytes.h"
#include "pen/wire/Dot.h"
#include "pen/wire/PenTypes.h"

#include <cstdint>
#include <string_view>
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

    static constexpr std::size_t kHeaderSize = 27;
    static constexpr std::size_t kDotSize = 16; // a dot event payload with reserved bytes and checksum
    // The 27-byte stroke header; no dots.
    static OffLineStroke readHeader(ByteSpan bytes);
    friend bool operator==(const OffLineStroke&, const OffLineStroke&) = default;
};

// One chunk of stored strokes with its header.
struct OffLineData {
    bool isValid = false;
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

    static constexpr std::size_t kHeaderSize = 18;
    // The 18-byte chunk header; a shorter payload gives an all-zero header, not valid.
    static OffLineData readHeader(ByteSpan payload);
    // Bytes of stroke data that follow the header, as sent.
    std::size_t sentDataSize() const { return isZip == 1 ? sizeAfterZip : sizeBeforeZip; }
    friend bool operator==(const OffLineData&, const OffLineData&) = default;
};

// Reads the stroke data of chunk after chunk into one record. The strokes and their dot lists
// keep their buffers from one chunk to the next, so a transfer stops allocating once its largest
// chunk has been read.
class OfflineStrokeReader {
public:
    // Fills chunk.strokeArray with its nNumOfStrokes strokes; false when a stroke or dot would run
    // past the data, and then nothing of the chunk is to be trusted. Dots whose checksum does not
    // match are left out; their stroke keeps the count the pen sent.
    bool read(ByteSpan strokeData, std::string_view macAddress, float maxForce, OffLineData& chunk);

private:
    // Strokes a smaller chunk did not need, kept with their dot buffers for a larger one.
    std::vector<OffLineStroke> spare_;
};

} // namespace quorvel::pen
