/*
 * Splits the pen's packed activity log into typed records, in the order they lie. A kind byte of
 * 0, 1 or 2 picks a record of 12, 13 or 29 bytes. All three start with the same 11-byte header
 * read by readLogHeader, and the kind decides which variant alternative is filled from the rest.
 */
#include "pen/wire/LogData.h"

#include "pen/wire/Dot.h"
#include "platform/Trace.h"

namespace quorvel::pen {
namespace {

template <typename Record>
void readLogHeader(ByteSpan bytes, Record& record)
{
    record.type = bytes[0];
    record.sequenceNumber = bytes[1];
    record.time = static_cast<std::int64_t>(readUInt64LE(bytes, 2));
    record.sync = bytes[10];
}

// Status bytes 0 to 3 map straight to the enumerators; any other reads as NotDefine.
LogDataStruct::PenAction penAction(std::uint8_t byte)
{
    return byte <= 3 ? static_cast<LogDataStruct::PenAction>(byte) : LogDataStruct::PenAction::NotDefine;
}

} // namespace

std::vector<LogDataStruct::LogData> LogDataStruct::readLogRecords(std::uint16_t logcount, ByteSpan logdata)
{
    static constexpr std::size_t lengths[] = {12, 13, 29};
    std::vector<LogData> records;
    std::size_t at = 0;
    for (std::uint16_t turn = 0; turn < logcount; ++turn) {
        if (at >= logdata.size())
            break;
        const std::uint8_t kind = logdata[at];
        // An unknown kind leaves at where it was, so each remaining turn meets the same byte and
        // traces again, and the loop ends after logcount turns.
        if (kind > 2) {
            platform::trace("Not implemented log data");
            continue;
        }
        // at is below the size here, so the subtraction cannot wrap.
        if (logdata.size() - at < lengths[kind]) {
            traceDataSizeError("LogDataStruct");
            break;
        }
        const ByteSpan bytes = logdata.subspan(at, lengths[kind]);
        if (kind == 0) {
            PenLogStruct record;
            readLogHeader(bytes, record);
            record.status = penAction(bytes[11]);
            records.emplace_back(record);
        } else if (kind == 1) {
            OID2LogStruct record;
            readLogHeader(bytes, record);
            record.OID2Value = readUInt16LE(bytes, 11);
            records.emplace_back(record);
        } else {
            PDSLogStruct record;
            readLogHeader(bytes, record);
            // A 29-byte PDS record: owner 11-13, section 14, note 15-18, page 19-22, integer x and
            // y at 23 and 25, their hundredths at 27 and 28.
            record.owner = readUInt24LE(bytes, 11);
            record.section = bytes[14];
            record.note = readUInt32LE(bytes, 15);
            record.page = readUInt32LE(bytes, 19);
            record.x = coordinate(readUInt16LE(bytes, 23), bytes[27]);
            record.y = coordinate(readUInt16LE(bytes, 25), bytes[28]);
            records.emplace_back(record);
        }
        at += lengths[kind];
    }
    return records;
}

} // namespace quorvel::pen
