/*
 * Lists the pen protocol's one-byte command codes and derives from a code how its packet is laid
 * out. cmdFromByte checks a received byte against a 256-entry table built during constant
 * evaluation from allCMDs, so only listed codes are accepted. lengthOffset and payloadOffset give
 * where the length field and the payload begin. Both depend only on whether the code is 0x81 or
 * higher.
 */
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvel::pen {

// The one-byte command codes of the pen protocol, in the order of the protocol's table.
enum class CMD : std::uint8_t {
    VERSION_INFO = 0x01,
    COMPARE_PWD = 0x02,
    CHANGE_PWD = 0x03,
    PEN_STATE = 0x04,
    SET_PEN_STATE = 0x05,
    SET_NOTE_LIST = 0x11,
    REQ1_OFFLINE_NOTE_LIST = 0x21,
    REQ2_OFFLINE_PAGE_LIST = 0x22,
    REQ1_OFFLINE_DATA = 0x23,
    REQ2_OFFLINE_DATA = 0x24,
    REQ_DEL_OFFLINE_DATA = 0x25,
    REQ1_FW_FILE = 0x31,
    RES2_FW_FILE = 0xB2,
    REQ_PROFILE = 0x41,
    EVENT_BATT_ALARM = 0x61,
    EVENT_POWER_OFF = 0x62,
    EVENT_PEN_UPDOWN = 0x63,
    EVENT_PEN_NEWID = 0x64,
    EVENT_PEN_DOTCODE = 0x65,
    EVENT_PEN_DOTCODE2 = 0x66,
    EVENT_PEN_DOTCODE3 = 0x67,
    RES_VERSION_INFO = 0x81,
    RES_COMPARE_PWD = 0x82,
    RES_CHANGE_PWD = 0x83,
    RES_PEN_STATE = 0x84,
    RES_SET_PEN_STATE = 0x85,
    RES_SET_NOTE_LIST = 0x91,
    RES1_OFFLINE_NOTE_LIST = 0xA1,
    RES2_OFFLINE_PAGE_LIST = 0xA2,
    RES1_OFFLINE_DATA_INFO = 0xA3,
    RES2_OFFLINE_DATA = 0xA4,
    RES_DEL_OFFLINE_DATA = 0xA5,
    RES1_FW_FILE = 0xB1,
    REQ2_FW_FILE = 0x32,
    RES_PROFILE = 0xC1,
    EVENT_DOT_ERROR = 0x68,
    EVENT_NEW_PEN_DOWN = 0x69,
    EVENT_NEW_PEN_UP = 0x6A,
    EVENT_NEW_PEN_NEWID = 0x6B,
    EVENT_NEW_PEN_DOT = 0x6C,
    EVENT_NEW_DOT_ERROR = 0x6D,
    EVENT_HOVER_DOT = 0x6F,
};

// The size must match the number of codes listed. A shorter list would leave trailing elements as
// CMD value 0 and mark byte 0 as known. A code added to CMD but not listed here is rejected by
// cmdFromByte.
inline constexpr std::array<CMD, 42> allCMDs{
    CMD::VERSION_INFO, CMD::COMPARE_PWD, CMD::CHANGE_PWD, CMD::PEN_STATE, CMD::SET_PEN_STATE,
    CMD::SET_NOTE_LIST, CMD::REQ1_OFFLINE_NOTE_LIST, CMD::REQ2_OFFLINE_PAGE_LIST, CMD::REQ1_OFFLINE_DATA,
    CMD::REQ2_OFFLINE_DATA, CMD::REQ_DEL_OFFLINE_DATA, CMD::REQ1_FW_FILE, CMD::RES2_FW_FILE, CMD::REQ_PROFILE,
    CMD::EVENT_BATT_ALARM, CMD::EVENT_POWER_OFF, CMD::EVENT_PEN_UPDOWN, CMD::EVENT_PEN_NEWID,
    CMD::EVENT_PEN_DOTCODE, CMD::EVENT_PEN_DOTCODE2, CMD::EVENT_PEN_DOTCODE3, CMD::RES_VERSION_INFO,
    CMD::RES_COMPARE_PWD, CMD::RES_CHANGE_PWD, CMD::RES_PEN_STATE, CMD::RES_SET_PEN_STATE,
    CMD::RES_SET_NOTE_LIST, CMD::RES1_OFFLINE_NOTE_LIST, CMD::RES2_OFFLINE_PAGE_LIST,
    CMD::RES1_OFFLINE_DATA_INFO, CMD::RES2_OFFLINE_DATA, CMD::RES_DEL_OFFLINE_DATA, CMD::RES1_FW_FILE,
    CMD::REQ2_FW_FILE, CMD::RES_PROFILE, CMD::EVENT_DOT_ERROR, CMD::EVENT_NEW_PEN_DOWN,
    CMD::EVENT_NEW_PEN_UP, CMD::EVENT_NEW_PEN_NEWID, CMD::EVENT_NEW_PEN_DOT, CMD::EVENT_NEW_DOT_ERROR,
    CMD::EVENT_HOVER_DOT,
};

constexpr std::uint8_t rawValue(CMD cmd) { return static_cast<std::uint8_t>(cmd); }

constexpr std::optional<CMD> cmdFromByte(std::uint8_t byte)
{
    // The table is a constexpr local, so its initializer is evaluated as a constant expression.
    constexpr auto table = [] {
        std::array<bool, 256> known{};
        for (CMD cmd : allCMDs)
            known[rawValue(cmd)] = true;
        return known;
    }();
    // A byte with no listed code, such as 0x70, gives nullopt.
    if (!table[byte])
        return std::nullopt;
    return static_cast<CMD>(byte);
}

// Codes from 0x81 up carry an error-code byte before the length (the response form).
constexpr bool usesResponseForm(CMD cmd) { return rawValue(cmd) >= 0x81; }

// Where the length field and the payload start in a packet of this command.
constexpr std::size_t lengthOffset(CMD cmd) { return usesResponseForm(cmd) ? 2 : 1; }
// The two offsets leave a two-byte length field between them. For RES_PEN_STATE (0x84) the length
// sits at 2..3 and the payload starts at 4; for PEN_STATE (0x04) the length sits at 1..2 and the
// payload starts at 3.
constexpr std::size_t payloadOffset(CMD cmd) { return usesResponseForm(cmd) ? 4 : 3; }

std::string_view cmdName(CMD cmd);

} // namespace quorvel::pen
