#pragma once

#include "pen/wire/Bytes.h"

#include <cstdint>
#include <variant>
#include <vector>

namespace quorvel::pen {

// The pen's activity log. No packet of the protocol carries it yet; the record reader is kept
// so that a log can be read once one arrives.
struct LogDataStruct {
    enum class CompressStatus : std::uint8_t { Normal = 0, Compressed = 1, Fail = 2 };
    enum class LogSendPosition : std::uint8_t { start = 0, middle = 1, end = 2, error = 3 };
    enum class PenAction : std::uint8_t { PowerOff = 0, PowerOn = 1, Connected = 2, Disconnected = 3, NotDefine = 0xFF };

    struct PenLogStruct {
        std::uint8_t type = 0;
        std::uint8_t sequenceNumber = 0;
        std::int64_t time = 0;
        std::uint8_t sync = 0;
        PenAction status = PenAction::NotDefine;
    };
    struct OID2LogStruct {
        std::uint8_t type = 0;
        std::uint8_t sequenceNumber = 0;
        std::int64_t time = 0;
        std::uint8_t sync = 0;
        std::uint16_t OID2Value = 0;
    };
    struct PDSLogStruct {
        std::uint8_t type = 0;
        std::uint8_t sequenceNumber = 0;
        std::int64_t time = 0;
        std::uint8_t sync = 0;
        std::int64_t owner = 0;
        std::int64_t section = 0;
        std::int64_t note = 0;
        std::int64_t page = 0;
        float x = 0;
        float y = 0;
    };
    using LogData = std::variant<PenLogStruct, OID2LogStruct, PDSLogStruct>;

    CompressStatus compress = CompressStatus::Normal;
    std::uint16_t sizeBeforeZip = 0;
    std::uint16_t sizeAfterZip = 0;
    std::uint8_t checksum = 0;
    std::uint16_t remainLogCount = 0;
    std::uint16_t logcount = 0;
    Bytes logdata;
    bool unZipFail = false;
    bool isCheckSumError = false;

    // Reads `logcount` records one after the other; a record of unknown kind is traced and does not
    // advance. A record that runs past the data ends the list.
    static std::vector<LogData> readLogRecords(std::uint16_t logcount, ByteSpan logdata);
    std::vector<LogData> logRecords() const { return readLogRecords(logcount, logdata); }
};

} // namespace quorvel::pen
