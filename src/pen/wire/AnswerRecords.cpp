/*
 * Turns the payloads of the pen's answers into records. Each reader first checks a minimum length;
 * a short payload is traced as a size error and the record comes back with its defaults and
 * isValid false. Otherwise isValid is set and fields are read at fixed offsets, numbers
 * little-endian and text through bytesToString. A byte outside an enum's range falls back to one
 * chosen value instead of being cast.
 */
#include "pen/wire/AnswerRecords.h"

#include "pen/wire/Dot.h"

#include <algorithm>

namespace quorvel::pen {
namespace {

// An on/off byte: 0 off, 1 on, anything else "ignore".
OnOff onOffSetting(std::uint8_t byte)
{
    // For example 0 gives Off, 1 gives On, and 2 or 0xFF give Ignore.
    return byte == 0 ? OnOff::Off : byte == 1 ? OnOff::On : OnOff::Ignore;
}

} // namespace

PenVersionInfo PenVersionInfo::read(ByteSpan payload)
{
    PenVersionInfo info;
    // 64 bytes cover every field up to the six mac bytes at 58..63.
    if (payload.size() < 64) {
        traceDataSizeError("PenVersionInfo");
        return info;
    }
    info.isValid = true;
    info.deviceName = bytesToString(payload.subspan(0, 16));
    info.firmwareVersion = bytesToString(payload.subspan(16, 16));
    info.protocolVer = bytesToString(payload.subspan(32, 8));
    info.subName = bytesToString(payload.subspan(40, 16));
    // A raw device type that deviceTypeFromRaw does not recognise reads as Pen.
    info.deviceType = deviceTypeFromRaw(readUInt16LE(payload, 56)).value_or(DeviceType::Pen);
    info.mac = bytesToString(payload.subspan(58, 6));
    // Only a 65-byte payload whose last byte is 1 selects FSC; 64 or 66 bytes keep the FSR
    // default.
    if (payload.size() == 65 && payload[64] == 1)
        info.pressureSensorType = PressureSensorType::FSC;
    return info;
}

PenSettingStruct PenSettingStruct::read(ByteSpan payload)
{
    PenSettingStruct settings;
    if (payload.size() < 64) {
        traceDataSizeError("PenSettingStruct");
        return settings;
    }
    settings.isValid = true;
    // Only 1 means locked; every other byte reads as UnLock.
    settings.lock = payload[0] == 1 ? Lock::Lock : Lock::UnLock;
    settings.maxRetryCnt = payload[1];
    settings.retryCnt = payload[2];
    settings.timeTick = static_cast<std::int64_t>(readUInt64LE(payload, 3));
    settings.autoPwrOffTime = readUInt16LE(payload, 11);
    settings.maxPressure = readUInt16LE(payload, 13);
    settings.memoryUsed = payload[15];
    settings.usePenCapOff = onOffSetting(payload[16]);
    settings.usePenTipOnOff = onOffSetting(payload[17]);
    settings.beepOnOff = onOffSetting(payload[18]);
    settings.useHover = onOffSetting(payload[19]);
    // Byte 20 packs the charging flag in its top bit and the level in the low seven bits: 0xD5
    // gives charging On and level 85.
    settings.charging = (payload[20] & 0x80) ? OnOff::On : OnOff::Off;
    settings.battLevel = payload[20] & 0x7F;
    settings.offlineOnOff = onOffSetting(payload[21]);
    settings.penPressure = payload[22];
    // Any nonzero byte reads as Bulk.
    settings.usbMode = payload[23] == 0 ? USBMode::Disk : USBMode::Bulk;
    settings.downSampling = onOffSetting(payload[24]);
    settings.localName = bytesToString(payload.subspan(25, 16));
    // The 23 reserved bytes are 41..63, inside the 64 bytes checked above.
    std::copy_n(payload.begin() + 41, settings.reserved.size(), settings.reserved.begin());
    return settings;
}

PenPasswordStruct PenPasswordStruct::read(ByteSpan payload)
{
    PenPasswordStruct record;
    if (payload.size() < 3) {
        traceDataSizeError("PenPasswordStruct");
        return record;
    }
    record.isValid = true;
    // Bytes 0..2 map straight onto PasswordStatus; anything higher reads as NeedPassword.
    record.status = payload[0] <= 2 ? static_cast<PasswordStatus>(payload[0]) : PasswordStatus::NeedPassword;
    record.retryCount = payload[1];
    record.resetCount = payload[2];
    return record;
}

PenPasswordChangeStruct PenPasswordChangeStruct::read(ByteSpan payload)
{
    PenPasswordChangeStruct record;
    if (payload.size() < 2) {
        traceDataSizeError("PenPasswordChangeStruct");
        return record;
    }
    record.isValid = true;
    record.retryCount = payload[0];
    record.resetCount = payload[1];
    return record;
}

OfflineInfo OfflineInfo::read(ByteSpan payload)
{
    OfflineInfo info;
    if (payload.size() < 9) {
        traceDataSizeError("OfflineInfo");
        return info;
    }
    info.isValid = true;
    info.strokeCount = readUInt32LE(payload, 0);
    info.dataSize = readUInt32LE(payload, 4);
    info.isZip = payload[8];
    return info;
}

OfflineNoteList OfflineNoteList::read(ByteSpan payload)
{
    OfflineNoteList list;
    if (payload.size() < 2) {
        traceDataSizeError("OfflineNoteList");
        return list;
    }
    const std::size_t count = readUInt16LE(payload, 0);
    // The subtraction cannot wrap because at least 2 bytes were checked; a count of 3 needs 2 + 3
    // * 8 = 26 bytes.
    if (payload.size() - 2 < count * 8) {
        traceDataSizeError("OfflineNoteList");
        return list;
    }
    list.isValid = true;
    list.notes.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        const ByteSpan entry = payload.subspan(2 + i * 8, 8);
        // Each 8-byte entry holds the owner in bytes 0..2, the section in byte 3 and the note in
        // bytes 4..7; the braces follow Note's field order of section, owner, note.
        list.notes.push_back({entry[3], readUInt24LE(entry, 0), readUInt32LE(entry, 4)});
    }
    return list;
}

OfflinePageList OfflinePageList::read(ByteSpan payload)
{
    OfflinePageList list;
    if (payload.size() < 10) {
        traceDataSizeError("OfflinePageList");
        return list;
    }
    // The 10-byte header holds owner (0..2), section (3), note (4..7) and the page count (8..9);
    // 4-byte page numbers follow it.
    const std::size_t count = readUInt16LE(payload, 8);
    // A count of 2 needs 10 + 2 * 4 = 18 bytes.
    if (payload.size() - 10 < count * 4) {
        traceDataSizeError("OfflinePageList");
        return list;
    }
    list.isValid = true;
    list.owner = readUInt24LE(payload, 0);
    list.section = payload[3];
    list.note = readUInt32LE(payload, 4);
    list.page.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        list.page.push_back(readUInt32LE(payload, 10 + i * 4));
    return list;
}

FirmwareUpdateFirst FirmwareUpdateFirst::read(ByteSpan payload)
{
    FirmwareUpdateFirst record;
    if (payload.empty()) {
        traceDataSizeError("FirmwareUpdateFirst");
        return record;
    }
    record.isValid = true;
    // Bytes 0..4 map onto TransPermission; anything higher reads as Fail.
    record.tranpermission = payload[0] <= 4 ? static_cast<TransPermission>(payload[0]) : TransPermission::Fail;
    return record;
}

FirmwareChunkRequest FirmwareChunkRequest::read(ByteSpan payload)
{
    FirmwareChunkRequest request;
    if (payload.size() < 5) {
        traceDataSizeError("FirmwareChunkRequest");
        return request;
    }
    request.isValid = true;
    // A status byte of 7 is stored as 3.
    request.status = std::min<std::uint8_t>(payload[0], 3);
    request.offset = readUInt32LE(payload, 1);
    return request;
}

} // namespace quorvel::pen
