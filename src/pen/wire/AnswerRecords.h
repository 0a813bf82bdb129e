#pragma once

#include "pen/wire/Bytes.h"
#include "pen/wire/PenTypes.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvel::pen {

// Answer to the version request.
struct PenVersionInfo {
    bool isValid = false;
    std::string deviceName;
    std::string firmwareVersion;
    std::string protocolVer;
    std::string subName;
    DeviceType deviceType = DeviceType::Pen;
    std::string mac; // the six bytes read as text, as the pen's other text fields
    PressureSensorType pressureSensorType = PressureSensorType::FSR;

    static PenVersionInfo read(ByteSpan payload);
    friend bool operator==(const PenVersionInfo&, const PenVersionInfo&) = default;
};

// The pen's settings and state.
struct PenSettingStruct {
    enum class Lock : std::uint8_t { UnLock = 0, Lock = 1 };
    enum class Sensitive : std::uint8_t { Max = 0, LV1 = 1, LV2 = 2, LV3 = 3, LV4 = 4 };
    enum class USBMode : std::uint8_t { Disk = 0, Bulk = 1 };

    bool isValid = false;
    Lock lock = Lock::UnLock;
    std::uint8_t maxRetryCnt = 0;
    std::uint8_t retryCnt = 0;
    std::int64_t timeTick = 0;
    std::uint16_t autoPwrOffTime = 0;
    std::uint16_t maxPressure = 0;
    std::uint8_t memoryUsed = 0;
    OnOff usePenCapOff = OnOff::Ignore;
    OnOff usePenTipOnOff = OnOff::Ignore;
    OnOff beepOnOff = OnOff::Ignore;
    OnOff useHover = OnOff::Ignore;
    OnOff charging = OnOff::Off;
    std::uint8_t battLevel = 0;
    OnOff offlineOnOff = OnOff::On;
    std::uint8_t penPressure = 0;
    USBMode usbMode = USBMode::Bulk;
    OnOff downSampling = OnOff::On;
    std::string localName;
    std::array<std::uint8_t, 23> reserved{};

    static PenSettingStruct read(ByteSpan payload);
    friend bool operator==(const PenSettingStruct&, const PenSettingStruct&) = default;
};

enum class PasswordStatus : std::uint8_t { NeedPassword = 0, Success = 1, Reset = 2 };

// Answer to a password check.
struct PenPasswordStruct {
    bool isValid = false;
    PasswordStatus status = PasswordStatus::NeedPassword;
    std::uint8_t retryCount = 0;
    std::uint8_t resetCount = 0;

    static PenPasswordStruct read(ByteSpan payload);
    friend bool operator==(const PenPasswordStruct&, const PenPasswordStruct&) = default;
};

// Counts the pen reports after a password change.
struct PenPasswordChangeStruct {
    bool isValid = false;
    std::uint8_t retryCount = 0;
    std::uint8_t resetCount = 0;

    static PenPasswordChangeStruct read(ByteSpan payload);
    friend bool operator==(const PenPasswordChangeStruct&, const PenPasswordChangeStruct&) = default;
};

// Size of the stored data about to come.
struct OfflineInfo {
    bool isValid = false;
    std::uint32_t strokeCount = 0;
    std::uint32_t dataSize = 0;
    std::uint8_t isZip = 0;

    static OfflineInfo read(ByteSpan payload);
    friend bool operator==(const OfflineInfo&, const OfflineInfo&) = default;
};

// Notes stored in the pen. A count promising more entries than the payload holds is a size error.
struct OfflineNoteList {
    struct Note {
        std::uint8_t section = 0;
        std::uint32_t owner = 0;
        std::uint32_t note = 0;
        friend bool operator==(const Note&, const Note&) = default;
    };
    bool isValid = false;
    std::vector<Note> notes;

    static OfflineNoteList read(ByteSpan payload);
    friend bool operator==(const OfflineNoteList&, const OfflineNoteList&) = default;
};

// Stored pages of one note. Fewer than 10 bytes, or a page count past the end, is a size error.
struct OfflinePageList {
    bool isValid = false;
    std::uint8_t section = 0;
    std::uint32_t owner = 0;
    std::uint32_t note = 0;
    std::vector<std::uint32_t> page;

    static OfflinePageList read(ByteSpan payload);
    friend bool operator==(const OfflinePageList&, const OfflinePageList&) = default;
};

// The pen's first answer to a firmware transfer.
struct FirmwareUpdateFirst {
    enum class TransPermission : std::uint8_t { OK = 0, FirmwareVersionSame = 1, DiskNoRoom = 2, Fail = 3, NotsupportZip = 4 };
    bool isValid = false;
    TransPermission tranpermission = TransPermission::Fail;

    static FirmwareUpdateFirst read(ByteSpan payload);
    friend bool operator==(const FirmwareUpdateFirst&, const FirmwareUpdateFirst&) = default;
};

// The pen asks for the firmware piece at `offset`; a status byte above 2 reads as 3.
struct FirmwareChunkRequest {
    bool isValid = false;
    std::uint8_t status = 3;
    std::uint32_t offset = 0;

    static FirmwareChunkRequest read(ByteSpan payload);
    friend bool operator==(const FirmwareChunkRequest&, const FirmwareChunkRequest&) = default;
};

} // namespace quorvel::pen
