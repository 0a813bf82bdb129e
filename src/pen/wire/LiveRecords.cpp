/*
 * Turns fixed-layout payloads of live pen events into records. Each reader checks a minimum size.
 * When the payload is shorter, it traces the error and returns a default record whose isValid
 * stays false. Otherwise it sets isValid and reads each field at a fixed offset, ignoring bytes
 * past the layout. The compact and hover dot records become Dot values through
 * makePositionOnlyDot.
 */
#include "pen/wire/LiveRecords.h"

#include "platform/Trace.h"

namespace quorvel::pen {

PenUpDown PenUpDown::read(ByteSpan payload)
{
    PenUpDown record;
    if (payload.size() < 14) {
        traceDataSizeError("PenUpDown");
        return record;
    }
    record.isValid = true;
    // An up/down byte above 2 has no DotType and reads as Down; the layout is byte 0 up/down, 1-8
    // time, 9 tip, 10-13 colour, 14 bytes in all.
    record.upDown = dotTypeFromRaw(payload[0]).value_or(DotType::Down);
    record.time = static_cast<std::int64_t>(readUInt64LE(payload, 1));
    record.penTipType = penTipFromByte(payload[9]);
    record.penColor = penColorFromARGB(readUInt32LE(payload, 10));
    return record;
}

PenDown PenDown::read(ByteSpan payload)
{
    PenDown record;
    if (payload.size() < 14) {
        traceDataSizeError("PenDown");
        return record;
    }
    record.isValid = true;
    record.eventcount = payload[0];
    record.time = static_cast<std::int64_t>(readUInt64LE(payload, 1));
    record.penTipType = penTipFromByte(payload[9]);
    record.penColor = penColorFromARGB(readUInt32LE(payload, 10));
    return record;
}

PenUp PenUp::read(ByteSpan payload)
{
    PenUp record;
    if (payload.size() < 19) {
        traceDataSizeError("PenUp");
        return record;
    }
    record.isValid = true;
    record.eventcount = payload[0];
    record.time = static_cast<std::int64_t>(readUInt64LE(payload, 1));
    // Five 16-bit counters follow the 9-byte counter-and-time head, at 9, 11, 13, 15 and 17, so 19
    // bytes are needed.
    record.dotcount = readUInt16LE(payload, 9);
    record.totalcount = readUInt16LE(payload, 11);
    record.processcount = readUInt16LE(payload, 13);
    record.successcount = readUInt16LE(payload, 15);
    record.sendcount = readUInt16LE(payload, 17);
    return record;
}

DotStruct2 DotStruct2::read(ByteSpan payload)
{
    DotStruct2 record;
    if (payload.size() < 7) {
        traceDataSizeError("DotStruct2");
        return record;
    }
    record.isValid = true;
    record.nTimeDelta = payload[0];
    // Integer parts sit at 1 and 3, their hundredths at 5 and 6: an integer of 300 with a
    // hundredths byte of 25 gives 300.25.
    record.x = coordinate(readUInt16LE(payload, 1), payload[5]);
    record.y = coordinate(readUInt16LE(payload, 3), payload[6]);
    return record;
}

DotStruct3 DotStruct3::read(ByteSpan payload)
{
    DotStruct3 record;
    if (payload.size() < 5) {
        traceDataSizeError("DotStruct3");
        return record;
    }
    record.isValid = true;
    record.nTimeDelta = payload[0];
    // Here each integer part is one byte, so a coordinate spans 0 to 257.55.
    record.x = coordinate(payload[1], payload[3]);
    record.y = coordinate(payload[2], payload[4]);
    return record;
}

DotHover DotHover::read(ByteSpan payload)
{
    DotHover record;
    if (payload.size() < 7) {
        traceDataSizeError("DotHover");
        return record;
    }
    record.isValid = true;
    record.nTimeDelta = payload[0];
    record.x = coordinate(readUInt16LE(payload, 1), payload[5]);
    record.y = coordinate(readUInt16LE(payload, 3), payload[6]);
    return record;
}

// Every other Dot field keeps its default: force 0, tilts 90, type Move, no page.
Dot makePositionOnlyDot(std::uint8_t nTimeDelta, float x, float y, std::string_view macAddress)
{
    Dot dot;
    dot.nTimeDelta = nTimeDelta;
    dot.x = x;
    dot.y = y;
    dot.macAddress = macAddress;
    return dot;
}

Dot DotStruct2::toDot() const { return makePositionOnlyDot(nTimeDelta, x, y, macAddress); }
Dot DotStruct3::toDot() const { return makePositionOnlyDot(nTimeDelta, x, y, macAddress); }
// A hover record holds no address, so its dot gets an empty one.
Dot DotHover::toDot() const { return makePositionOnlyDot(nTimeDelta, x, y, {}); }

DotError DotError::read(ByteSpan payload)
{
    DotError record;
    if (payload.size() < 9) {
        traceDataSizeError("DotError");
        return record;
    }
    record.isValid = true;
    std::size_t at = 0;
    // Twelve bytes or more means the event counter leads and every field moves up one, so a
    // 12-byte payload ends with code at 9, class type at 10 and error count at 11. With 9 to 11
    // bytes the counter stays 0, class type keeps 0xFF, and bytes after the code at 8 are ignored.
    if (payload.size() >= 12) {
        record.eventcount = payload[0];
        at = 1;
    }
    record.time = payload[at];
    record.force = readUInt16LE(payload, at + 1);
    record.brightness = payload[at + 3];
    record.exposuretime = payload[at + 4];
    record.processtime = payload[at + 5];
    record.labelcount = readUInt16LE(payload, at + 6);
    record.code = payload[at + 8];
    if (payload.size() >= 12) {
        record.classtype = payload[10];
        record.errorCount = payload[11];
    }
    return record;
}

PenPowerOffReason powerOffReasonFromByte(std::uint8_t byte)
{
    if (auto reason = penPowerOffReasonFromRaw(byte))
        return *reason;
    // Raw 8 is None itself, so the caller cannot tell an unknown byte from a reported None.
    platform::trace("POWER_OFF PowerOffReason Error Not Defined");
    return PenPowerOffReason::None;
}

} // namespace quorvel::pen
