/*
 * Builds each request packet from fixed fields: head writes the command byte and a little-endian
 * 16-bit payload length, and each function appends its fields in wire order. Every length is a
 * literal or computed count of exactly the bytes appended after it. The two response forms,
 * offlineDataAck and firmwareChunkReply, place an error code byte between the command and the
 * length. Functions that take a list return no value when the list is past its limit, so the
 * one-byte or 16-bit count and length fields always hold the true size.
 */
#include "pen/parser/PenRequests.h"

#include "pen/wire/Cmd.h"

namespace quorvel::pen::requests {
namespace {

// Starts a request-form packet; the length is given, as the request records store it.
Bytes head(CMD cmd, std::uint16_t length)
{
    Bytes packet;
    // Reserves the command byte, the two length bytes and the payload.
    packet.reserve(3 + length);
    packet.push_back(rawValue(cmd));
    appendLE(packet, length);
    return packet;
}

template <std::size_t N>
void append(Bytes& packet, const std::array<std::uint8_t, N>& bytes)
{
    packet.insert(packet.end(), bytes.begin(), bytes.end());
}

// The setting type byte is counted in the length. For example, setPenAutoPowerOffTime's 3 is the
// type byte plus two bytes of minutes.
Bytes setting(PenSetupType type, std::uint16_t length)
{
    Bytes packet = head(CMD::SET_PEN_STATE, length);
    packet.push_back(rawValue(type));
    return packet;
}

} // namespace

Bytes versionInfo(std::string_view programVersion)
{
    // 42 = 16-byte field + 2-byte word + 16-byte field + 8-byte field.
    Bytes packet = head(CMD::VERSION_INFO, 42);
    append(packet, textField16(""));
    appendLE(packet, std::uint16_t{0x1211});
    append(packet, textField16(programVersion));
    append(packet, textField8("2.18"));
    return packet;
}

Bytes penSettingInfo() { return head(CMD::PEN_STATE, 0); }

Bytes comparePassword(std::string_view password)
{
    Bytes packet = head(CMD::COMPARE_PWD, 16);
    append(packet, textField16(password));
    return packet;
}

Bytes changePassword(std::uint8_t usePassword, std::string_view currentPassword, std::string_view newPassword)
{
    // 33 = the use flag + two 16-byte password fields.
    Bytes packet = head(CMD::CHANGE_PWD, 33);
    packet.push_back(usePassword);
    append(packet, textField16(currentPassword));
    append(packet, textField16(newPassword));
    return packet;
}

Bytes setPenTime(std::int64_t millisecondsSince1970)
{
    // 9 = type byte + the 8-byte millisecond count.
    Bytes packet = setting(PenSetupType::TimeStamp, 9);
    appendLE(packet, millisecondsSince1970);
    return packet;
}

Bytes setPenAutoPowerOffTime(std::uint16_t minutes)
{
    Bytes packet = setting(PenSetupType::AutoPowerOffTime, 3);
    appendLE(packet, minutes);
    return packet;
}

Bytes setPenOnOff(PenSetupType type, OnOff value)
{
    Bytes packet = setting(type, 2);
    packet.push_back(rawValue(value));
    return packet;
}

Bytes setPenLEDColor(LEDColor color)
{
    // 6 = type byte + the zero byte, which leaves four bytes for the colour.
    Bytes packet = setting(PenSetupType::PenLEDColor, 6);
    packet.push_back(0x00);
    append(packet, ledColorBytes(color));
    return packet;
}

Bytes setPenSensitivityStep(PenSetupType type, PenSettingStruct::Sensitive step)
{
    Bytes packet = setting(type, 2);
    packet.push_back(static_cast<std::uint8_t>(step));
    return packet;
}

Bytes usingAllNote()
{
    Bytes packet = head(CMD::SET_NOTE_LIST, 2);
    // 0xFFFF goes where usingNote writes its entry count.
    appendLE(packet, std::uint16_t{0xFFFF});
    return packet;
}

std::optional<Bytes> usingNote(const std::vector<NoteEntry>& entries)
{
    if (entries.size() > kMaxUsingNoteEntries)
        return std::nullopt;
    // Two count bytes plus eight per entry; at the limit of 8191 entries, the length is 2 + 65528
    // = 65530, which still fits 16 bits.
    Bytes packet = head(CMD::SET_NOTE_LIST, static_cast<std::uint16_t>(2 + 8 * entries.size()));
    appendLE(packet, static_cast<std::uint16_t>(entries.size()));
    for (const NoteEntry& entry : entries) {
        appendLE(packet, noteAddressWord(entry.section, entry.owner));
        // An entry without a note is sent as 0xFFFFFFFF.
        appendLE(packet, entry.note.value_or(0xFFFFFFFF));
    }
    return packet;
}

Bytes offlineNoteList()
{
    Bytes packet = head(CMD::REQ1_OFFLINE_NOTE_LIST, 4);
    appendLE(packet, std::uint32_t{0xFFFFFFFF});
    return packet;
}

Bytes offlinePageList(std::uint8_t section, std::uint32_t owner, std::uint32_t note)
{
    Bytes packet = head(CMD::REQ2_OFFLINE_PAGE_LIST, 8);
    appendLE(packet, noteAddressWord(section, owner));
    appendLE(packet, note);
    return packet;
}

std::optional<Bytes> offlineData(std::uint8_t section, std::uint32_t owner, std::uint32_t note,
                                 const std::optional<std::vector<std::uint32_t>>& pages)
{
    const std::size_t count = pages ? pages->size() : 0;
    if (count > kMaxOfflineDataPages)
        return std::nullopt;
    // 14 = two 0x01 bytes + address + note + page count; 16380 pages give 14 + 65520 = 65534.
    Bytes packet = head(CMD::REQ1_OFFLINE_DATA, static_cast<std::uint16_t>(14 + 4 * count));
    packet.push_back(0x01);
    packet.push_back(0x01);
    appendLE(packet, noteAddressWord(section, owner));
    appendLE(packet, note);
    appendLE(packet, static_cast<std::uint32_t>(count));
    if (pages)
        for (std::uint32_t page : *pages)
            appendLE(packet, page);
    return packet;
}

Bytes offlineDataAck(std::uint16_t packetId, ErrorCode errorCode, OfflineAckTransOP transOption)
{
    // 3 = the 2-byte packet id + the option byte.
    Bytes packet{rawValue(CMD::RES2_OFFLINE_DATA), rawValue(errorCode)};
    appendLE(packet, std::uint16_t{3});
    appendLE(packet, packetId);
    packet.push_back(static_cast<std::uint8_t>(transOption));
    return packet;
}

std::optional<Bytes> deleteOfflineData(std::uint8_t section, std::uint32_t owner, const std::vector<std::uint32_t>& notes)
{
    if (notes.size() > kMaxDeletedNotes)
        return std::nullopt;
    // 5 = address word + one count byte; the single count byte is why there are at most 255 notes.
    Bytes packet = head(CMD::REQ_DEL_OFFLINE_DATA, static_cast<std::uint16_t>(5 + 4 * notes.size()));
    appendLE(packet, noteAddressWord(section, owner));
    packet.push_back(static_cast<std::uint8_t>(notes.size()));
    for (std::uint32_t note : notes)
        appendLE(packet, note);
    return packet;
}

Bytes firmwareStart(std::string_view deviceName, std::string_view firmwareVersion, std::uint32_t imageSize,
                    std::uint32_t pieceSize, bool compressed, std::uint8_t checksum)
{
    // 42 = two 16-byte text fields + size + piece size + compression flag + checksum.
    Bytes packet = head(CMD::REQ1_FW_FILE, 42);
    append(packet, textField16(deviceName));
    append(packet, textField16(firmwareVersion));
    appendLE(packet, imageSize);
    appendLE(packet, pieceSize);
    packet.push_back(compressed ? 1 : 0);
    packet.push_back(checksum);
    return packet;
}

Bytes firmwareChunkReply(std::uint8_t errorCode, bool cancel, std::uint32_t offset, std::uint8_t checksum,
                         std::uint32_t chunkSize, ByteSpan data)
{
    Bytes packet{rawValue(CMD::RES2_FW_FILE), errorCode};
    packet.reserve(4 + 14 + data.size());
    // 14 = cancel byte + offset + checksum + chunkSize + data size; the data follows and is
    // counted too.
    appendLE(packet, static_cast<std::uint16_t>(14 + data.size()));
    packet.push_back(cancel ? 1 : 0);
    appendLE(packet, offset);
    packet.push_back(checksum);
    appendLE(packet, chunkSize);
    appendLE(packet, static_cast<std::uint32_t>(data.size()));
    packet.insert(packet.end(), data.begin(), data.end());
    return packet;
}

} // namespace quorvel::pen::requests
