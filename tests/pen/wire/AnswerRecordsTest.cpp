/*
 * Feeds hand-built payloads to the readers of the pen's answer records (version, settings,
 * password, offline lists, firmware, profile and log data) and checks the fields they yield. The
 * helpers lay text into zero-filled buffers at fixed offsets, so every field the test does not set
 * stays zero. Many cases also pin the fallback a reader picks for an unknown byte, a wrong length
 * or a count that runs past the end of the payload.
 */
#include "pen/wire/AnswerRecords.h"
#include "pen/wire/LogData.h"
#include "pen/wire/ProfileStruct.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace quorvel::pen;

namespace {

// Copies the text without its terminating NUL; the rest of the field stays whatever the buffer
// already held, here always zero.
void putText(Bytes& bytes, std::size_t offset, const char* text)
{
    std::memcpy(bytes.data() + offset, text, std::strlen(text));
}

// Offsets used: device name at 0, firmware at 16, protocol at 32, sub-name at 40, device type byte
// at 56, MAC text at 58; size picks whether a pressure-sensor byte exists.
Bytes versionPayload(std::size_t size)
{
    Bytes payload(size, 0);
    putText(payload, 0, "ZorPen");
    putText(payload, 16, "1.05");
    putText(payload, 32, "2.18");
    putText(payload, 40, "Q1");
    payload[56] = 0x02;
    putText(payload, 58, "AB");
    return payload;
}

// One key entry as the profile readers expect it: a 16-byte zero-padded name followed by one
// status byte, 17 bytes in all.
Bytes keyEntry(const char* name, std::uint8_t status)
{
    Bytes entry(16, 0);
    putText(entry, 0, name);
    entry.push_back(status);
    return entry;
}

// An 8-byte zero-padded profile name followed by the type byte, 9 bytes; callers append the
// type-specific part after it.
Bytes profileHeader(ProfileType type)
{
    Bytes payload(8, 0);
    putText(payload, 0, "prof");
    payload.push_back(rawValue(type));
    return payload;
}

} // namespace

TEST(PenVersionInfoRecord, PressureSensorIsReadOnlyFromExactlySixtyFiveBytes)
{
    // At 64 bytes there is no sensor byte, so the type reads as FSR; device type byte 0x02 reads
    // as Eraser.
    const PenVersionInfo info = PenVersionInfo::read(versionPayload(64));
    EXPECT_TRUE(info.isValid);
    EXPECT_EQ(info.deviceName, "ZorPen");
    EXPECT_EQ(info.firmwareVersion, "1.05");
    EXPECT_EQ(info.protocolVer, "2.18");
    EXPECT_EQ(info.subName, "Q1");
    EXPECT_EQ(info.deviceType, DeviceType::Eraser);
    EXPECT_EQ(info.mac, "AB");
    EXPECT_EQ(info.pressureSensorType, PressureSensorType::FSR);

    // Only a 65-byte payload has its last byte read as the sensor type; at 66 bytes the same byte
    // value 1 is ignored and FSR comes back.
    Bytes payload = versionPayload(65);
    payload[64] = 1;
    EXPECT_EQ(PenVersionInfo::read(payload).pressureSensorType, PressureSensorType::FSC);
    payload.push_back(0);
    EXPECT_EQ(PenVersionInfo::read(payload).pressureSensorType, PressureSensorType::FSR);

    // Device type bytes 0 and 7 have no case and read as Pen.
    for (std::uint8_t type : {0, 7}) {
        Bytes unknown = versionPayload(64);
        unknown[56] = type;
        EXPECT_EQ(PenVersionInfo::read(unknown).deviceType, DeviceType::Pen);
    }
}

TEST(PenSettingRecord, ReadsFlagsBatteryAndSwitches)
{
    // Fields set: lock at 0, max pressure as 16-bit little-endian at 13 (0x03FF), switch bytes
    // from 16, a status byte at 20, USB mode at 23, local name from 25.
    Bytes payload(64, 0);
    payload[0] = 1;
    payload[13] = 0xFF;
    payload[14] = 0x03;
    payload[16] = 9;
    payload[17] = 4;
    payload[18] = 1;
    // 0xE4 is 0x80 plus 100; from this one byte the test expects charging On and battery level
    // 100.
    payload[20] = 0xE4;
    payload[23] = 5;
    putText(payload, 25, "My pen");
    payload[63] = 0x5A;
    const PenSettingStruct settings = PenSettingStruct::read(payload);
    EXPECT_TRUE(settings.isValid);
    EXPECT_EQ(settings.lock, PenSettingStruct::Lock::Lock);
    EXPECT_EQ(settings.maxPressure, 0x03FF);
    EXPECT_EQ(settings.usePenCapOff, OnOff::Ignore);
    EXPECT_EQ(settings.usePenTipOnOff, OnOff::Ignore);
    EXPECT_EQ(settings.beepOnOff, OnOff::On);
    EXPECT_EQ(settings.useHover, OnOff::Off);
    EXPECT_EQ(settings.charging, OnOff::On);
    EXPECT_EQ(settings.battLevel, 100);
    EXPECT_EQ(settings.usbMode, PenSettingStruct::USBMode::Bulk);
    EXPECT_EQ(settings.localName, "My pen");
    // reserved[22] is payload byte 63, so the reserved block starts at offset 41.
    EXPECT_EQ(settings.reserved[22], 0x5A);
    // USB mode byte 5 reads as Bulk and 0 as Disk.
    payload[23] = 0;
    EXPECT_EQ(PenSettingStruct::read(payload).usbMode, PenSettingStruct::USBMode::Disk);
}

TEST(PasswordRecords, UnknownStatusReadsAsNeedPassword)
{
    // Status byte 1 reads as Success; byte 7 has no case and reads as NeedPassword, while retry
    // and reset counts still come from bytes 1 and 2.
    EXPECT_EQ(PenPasswordStruct::read(Bytes{1, 2, 3}).status, PasswordStatus::Success);
    const PenPasswordStruct unknown = PenPasswordStruct::read(Bytes{7, 2, 3});
    EXPECT_EQ(unknown.status, PasswordStatus::NeedPassword);
    EXPECT_EQ(unknown.retryCount, 2);
    EXPECT_EQ(unknown.resetCount, 3);
    const PenPasswordChangeStruct change = PenPasswordChangeStruct::read(Bytes{4, 5});
    EXPECT_EQ(change.retryCount, 4);
    EXPECT_EQ(change.resetCount, 5);
}

TEST(OfflineListRecords, ReadNotesAndPagesAndRefuseCountsPastTheEnd)
{
    // A 16-bit count, then 8-byte entries: bytes 03 02 01 give owner 0x010203, the next byte the
    // section (4), then the 32-bit note (10).
    const OfflineNoteList notes = OfflineNoteList::read(Bytes{0x01, 0x00, 0x03, 0x02, 0x01, 0x04, 0x0A, 0x00, 0x00, 0x00});
    ASSERT_TRUE(notes.isValid);
    ASSERT_EQ(notes.notes.size(), 1u);
    EXPECT_EQ(notes.notes[0], (OfflineNoteList::Note{4, 0x010203, 10}));
    EXPECT_TRUE(OfflineNoteList::read(Bytes{0, 0}).notes.empty());
    // The count says two notes but one entry follows, so the record is invalid and keeps no
    // partial list.
    const OfflineNoteList overrun = OfflineNoteList::read(Bytes{0x02, 0x00, 0x03, 0x02, 0x01, 0x04, 0x0A, 0x00, 0x00, 0x00});
    EXPECT_FALSE(overrun.isValid);
    EXPECT_TRUE(overrun.notes.empty());

    // Owner 27, section 3, note 610, then a 16-bit page count of 2 and two 32-bit pages: 18 bytes.
    const Bytes pages{0x1B, 0x00, 0x00, 0x03, 0x62, 0x02, 0x00, 0x00, 0x02, 0x00, 1, 0, 0, 0, 2, 0, 0, 0};
    const OfflinePageList list = OfflinePageList::read(pages);
    ASSERT_TRUE(list.isValid);
    EXPECT_EQ(list.owner, 27u);
    EXPECT_EQ(list.section, 3);
    EXPECT_EQ(list.note, 610u);
    EXPECT_EQ(list.page, (std::vector<std::uint32_t>{1, 2}));
    // One byte short of the last page: invalid, and even the already-readable note field is left
    // at 0.
    const OfflinePageList cut = OfflinePageList::read(ByteSpan(pages).first(17));
    EXPECT_FALSE(cut.isValid);
    EXPECT_TRUE(cut.page.empty());
    EXPECT_EQ(cut.note, 0u);

    // Stroke count and data size are 32-bit little-endian (E8 03 is 1000), followed by a one-byte
    // zip flag.
    const OfflineInfo info = OfflineInfo::read(Bytes{3, 0, 0, 0, 0xE8, 0x03, 0, 0, 1});
    EXPECT_EQ(info.strokeCount, 3u);
    EXPECT_EQ(info.dataSize, 1000u);
    EXPECT_EQ(info.isZip, 1);
}

TEST(FirmwareRecords, UnknownBytesReadAsFailAndStatusThree)
{
    // Byte 9 has no permission case and reads as Fail.
    EXPECT_EQ(FirmwareUpdateFirst::read(Bytes{0}).tranpermission, FirmwareUpdateFirst::TransPermission::OK);
    EXPECT_EQ(FirmwareUpdateFirst::read(Bytes{4}).tranpermission, FirmwareUpdateFirst::TransPermission::NotsupportZip);
    EXPECT_EQ(FirmwareUpdateFirst::read(Bytes{9}).tranpermission, FirmwareUpdateFirst::TransPermission::Fail);
    // Status byte, then a 32-bit little-endian offset (00 08 00 00 is 2048); an unknown status 7
    // reads as 3, and four bytes are too few for the record.
    const FirmwareChunkRequest request = FirmwareChunkRequest::read(Bytes{1, 0x00, 0x08, 0, 0});
    EXPECT_TRUE(request.isValid);
    EXPECT_EQ(request.status, 1);
    EXPECT_EQ(request.offset, 2048u);
    EXPECT_EQ(FirmwareChunkRequest::read(Bytes{7, 0, 0, 0, 0}).status, 3);
    EXPECT_FALSE(FirmwareChunkRequest::read(Bytes{1, 0, 8, 0}).isValid);
}

TEST(ProfileRecord, ReadsEachProfileType)
{
    Bytes info = profileHeader(ProfileType::Info);
    // After the 9-byte header: a 0x00 byte, then four 16-bit values 1 to 4; 9 + 1 + 8 is 18 bytes.
    info.insert(info.end(), {0x00, 1, 0, 2, 0, 3, 0, 4, 0});
    const ProfileStruct infoAnswer = ProfileStruct::read(info);
    EXPECT_EQ(infoAnswer.name, "prof");
    EXPECT_EQ(infoAnswer.profileType, ProfileType::Info);
    ASSERT_TRUE(std::holds_alternative<ProfileStruct::Info>(infoAnswer.data));
    EXPECT_EQ(std::get<ProfileStruct::Info>(infoAnswer.data), (ProfileStruct::Info{1, 2, 3, 4}));

    info.resize(17); // 8 bytes of info would need 18
    const ProfileStruct shortInfo = ProfileStruct::read(info);
    EXPECT_EQ(std::get<ProfileStruct::Info>(shortInfo.data), ProfileStruct::Info{});

    // A count byte of 2, then two key entries; beta's status byte 0x21 reads as NoKey.
    Bytes write = profileHeader(ProfileType::KeyWrite);
    write.push_back(2);
    for (const Bytes& entry : {keyEntry("alpha", 0x00), keyEntry("beta", 0x21)})
        write.insert(write.end(), entry.begin(), entry.end());
    const ProfileStruct writeAnswer = ProfileStruct::read(write);
    EXPECT_EQ(writeAnswer.status, ProfileStatus::NoKey);
    const auto& keys = std::get<ProfileStruct::KeyWrite>(writeAnswer.data);
    EXPECT_EQ(keys.keyCount, 2);
    EXPECT_EQ(keys.keyStatus.at("beta"), ProfileStatus::NoKey);
    // The last byte is beta's status; with it set to 0x00 every entry reads Success and so does
    // the record.
    write[write.size() - 1] = 0x00;
    EXPECT_EQ(ProfileStruct::read(write).status, ProfileStatus::Success);
    write.pop_back(); // the last entry now runs past the end
    EXPECT_FALSE(ProfileStruct::read(write).isValid);

    // A key-read entry adds a 16-bit value length (3) and that many value bytes after the 17-byte
    // name and status.
    Bytes read = profileHeader(ProfileType::KeyRead);
    read.push_back(1);
    Bytes entry = keyEntry("gamma", 0x00);
    entry.insert(entry.end(), {0x03, 0x00, 'a', 'b', 'c'});
    read.insert(read.end(), entry.begin(), entry.end());
    const ProfileStruct readAnswer = ProfileStruct::read(read);
    const auto& values = std::get<ProfileStruct::KeyRead>(readAnswer.data);
    EXPECT_EQ(values.keyValue.at("gamma"), (Bytes{'a', 'b', 'c'}));
    EXPECT_EQ(values.keyStatus, std::vector<ProfileStatus>{ProfileStatus::Success});
    read.pop_back();
    EXPECT_FALSE(ProfileStruct::read(read).isValid);

    // Type byte 0x05 has no profile type: NotDefined, status Success and no type-specific data.
    Bytes unknownType = profileHeader(ProfileType::Create);
    unknownType[8] = 0x05;
    const ProfileStruct unknown = ProfileStruct::read(unknownType);
    EXPECT_EQ(unknown.profileType, ProfileType::NotDefined);
    EXPECT_EQ(unknown.status, ProfileStatus::Success);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(unknown.data));

    // For Create the byte after the header is the status: 0x10 reads as Exist and an unknown 0x77
    // as NotDefined.
    Bytes create = profileHeader(ProfileType::Create);
    create.push_back(0x10);
    EXPECT_EQ(ProfileStruct::read(create).status, ProfileStatus::Exist);
    create.back() = 0x77;
    EXPECT_EQ(ProfileStruct::read(create).status, ProfileStatus::NotDefined);
}

TEST(LogRecords, UnknownKindIsRetriedUntilTheCountIsUsed)
{
    // The first argument is the record count; with a count of 0 nothing is read even though bytes
    // follow.
    EXPECT_TRUE(LogDataStruct::readLogRecords(3, Bytes{5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}).empty());
    EXPECT_TRUE(LogDataStruct::readLogRecords(0, Bytes{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}).empty());
    // A 12-byte record of kind 0 followed by a 13-byte record of kind 1 whose last two bytes give
    // 0x1234; a count of 3 finds no third record and returns the two.
    Bytes data{0, 7, 1, 0, 0, 0, 0, 0, 0, 0, 1, 2};
    data.insert(data.end(), {1, 8, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0x34, 0x12});
    const auto records = LogDataStruct::readLogRecords(3, data); // the third runs past the end
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(std::get<LogDataStruct::PenLogStruct>(records[0]).status, LogDataStruct::PenAction::Connected);
    EXPECT_EQ(std::get<LogDataStruct::OID2LogStruct>(records[1]).OID2Value, 0x1234);
}
