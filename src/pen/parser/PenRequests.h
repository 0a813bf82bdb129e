#pragma once

#include "pen/wire/AnswerRecords.h"
#include "pen/wire/Bytes.h"
#include "pen/wire/PenTypes.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// Every request the program sends to a pen, as one unframed packet: command, (error code for the
// response form,) 16-bit length, payload. Pure functions; the parser hands their packets over.
namespace quorvel::pen::requests {

enum class OfflineAckTransOP : std::uint8_t { Stop = 0, Continue = 1 };

// A section and owner of notes the pen may use; no note means every note of them.
struct NoteEntry {
    std::uint8_t section = 0;
    std::uint32_t owner = 0;
    std::optional<std::uint32_t> note;
};

// Limits that keep a list within its packet's length and count fields.
inline constexpr std::size_t kMaxUsingNoteEntries = 8191;
inline constexpr std::size_t kMaxOfflineDataPages = 16380;
inline constexpr std::size_t kMaxDeletedNotes = 255;

// Section in the top byte, owner in the low 24 bits.
constexpr std::uint32_t noteAddressWord(std::uint8_t section, std::uint32_t owner)
{
    return (static_cast<std::uint32_t>(section) << 24) | (owner & 0xFFFFFF);
}

Bytes versionInfo(std::string_view programVersion);
Bytes penSettingInfo();
Bytes comparePassword(std::string_view password);
Bytes changePassword(std::uint8_t usePassword, std::string_view currentPassword, std::string_view newPassword);
Bytes setPenTime(std::int64_t millisecondsSince1970);
Bytes setPenAutoPowerOffTime(std::uint16_t minutes);
// The on/off settings: pen cap, automatic power-on, beep, hover, offline save.
Bytes setPenOnOff(PenSetupType setting, OnOff value);
Bytes setPenLEDColor(LEDColor color);
// FSRStep or FSCStep.
Bytes setPenSensitivityStep(PenSetupType setting, PenSettingStruct::Sensitive step);
Bytes usingAllNote();
// Lists past their limit are refused (no value): a cut list would silently change the request.
std::optional<Bytes> usingNote(const std::vector<NoteEntry>& entries);
Bytes offlineNoteList();
Bytes offlinePageList(std::uint8_t section, std::uint32_t owner, std::uint32_t note);
std::optional<Bytes> offlineData(std::uint8_t section, std::uint32_t owner, std::uint32_t note,
                                 const std::optional<std::vector<std::uint32_t>>& pages);
Bytes offlineDataAck(std::uint16_t packetId, ErrorCode errorCode, OfflineAckTransOP transOption);
std::optional<Bytes> deleteOfflineData(std::uint8_t section, std::uint32_t owner, const std::vector<std::uint32_t>& notes);

// Announces a firmware image: names, size, piece size, compression and the image's checksum.
Bytes firmwareStart(std::string_view deviceName, std::string_view firmwareVersion, std::uint32_t imageSize,
                    std::uint32_t pieceSize, bool compressed, std::uint8_t checksum);
// One firmware piece; `data` is the piece, or its compressed form.
Bytes firmwareChunkReply(std::uint8_t errorCode, bool cancel, std::uint32_t offset, std::uint8_t checksum,
                         std::uint32_t chunkSize, ByteSpan data);

} // namespace quorvel::pen::requests
