#include "pen/wire/OffLineData.h"

namespace quorvel::pen {

OffLineStroke OffLineStroke::readHeader(ByteSpan bytes)
{
    OffLineStroke stroke;
    if (bytes.size() < kHeaderSize) {
        traceDataSizeError("OffLineStroke");
        return stroke;
    }
    stroke.pageId = readUInt32LE(bytes, 0);
    stroke.downTime = static_cast<std::int64_t>(readUInt64LE(bytes, 4));
    stroke.upTime = static_cast<std::int64_t>(readUInt64LE(bytes, 12));
    stroke.penTipType = penTipFromByte(bytes[20]);
    stroke.penTipColor = penColorFromARGB(readUInt32LE(bytes, 21));
    stroke.dotCount = readUInt16LE(bytes, 25);
    return stroke;
}

OffLineData OffLineData::readHeader(ByteSpan payload)
{
    OffLineData data;
    if (payload.size() < kHeaderSize) {
        traceDataSizeError("OffLineData");
        return data;
    }
    data.isValid = true;
    data.packetId = readUInt16LE(payload, 0);
    data.isZip = payload[2];
    data.sizeBeforeZip = readUInt16LE(payload, 3);
    data.sizeAfterZip = readUInt16LE(payload, 5);
    data.trasPosition = payload[7] <= 2 ? static_cast<OfflineTransPosition>(payload[7]) : OfflineTransPosition::Start;
    data.ownerId = readUInt24LE(payload, 8);
    data.sectionId = payload[11];
    data.noteId = readUInt32LE(payload, 12);
    data.nNumOfStrokes = readUInt16LE(payload, 16);
    return data;
}

std::optional<std::vector<OffLineStroke>> readOfflineStrokes(ByteSpan strokeData, std::uint16_t strokeCount,
                                                             std::string_view macAddress, float maxForce)
{
    std::vector<OffLineStroke> strokes;
    strokes.reserve(std::min<std::size_t>(strokeCount, strokeData.size() / OffLineStroke::kHeaderSize));
    std::size_t at = 0;
    for (std::uint16_t i = 0; i < strokeCount; ++i) {
        if (strokeData.size() - at < OffLineStroke::kHeaderSize)
            return std::nullopt;
        OffLineStroke stroke = OffLineStroke::readHeader(strokeData.subspan(at, OffLineStroke::kHeaderSize));
        at += OffLineStroke::kHeaderSize;
        const std::size_t dotBytes = std::size_t{stroke.dotCount} * OffLineStroke::kDotSize;
        if (strokeData.size() - at < dotBytes)
            return std::nullopt;
        stroke.dotArray.reserve(stroke.dotCount);
        for (std::size_t j = 0; j < stroke.dotCount; ++j) {
            Dot dot = Dot::readEvent(strokeData.subspan(at + j * OffLineStroke::kDotSize, OffLineStroke::kDotSize),
                                     macAddress, maxForce);
            if (dot.nCheckSum == dot.CalCheckSum)
                stroke.dotArray.push_back(std::move(dot));
        }
        at += dotBytes;
        strokes.push_back(std::move(stroke));
    }
    return strokes;
}

} // namespace quorvel::pen
