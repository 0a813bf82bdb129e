/*
 * Passes each request of the transport on to the pen's parser made by make(), so callers of the
 * helper and of the parser reach the pen by one path. Most methods forward their arguments
 * unchanged; a few shape them first. The pressure step picks the parser call by the sensor type
 * the pen reported. The offline-data requests turn one page into a one-element list, or pass no
 * list at all. Firmware update always passes true as its last argument, and cancelling only raises
 * the parser's cancel flag. Profile requests go through the checked functions, which return an
 * error and send nothing when an argument fails its check.
 */
#include "pen/ble/PeripheralHelper.h"

#include "pen/hub/ProfileOperations.h"
#include "platform/Trace.h"

namespace quorvel::pen::ble {

void PeripheralHelper::requestComparePasswordSDK2(std::string_view password)
{
    penCommParser_->requestComparePasswordSDK2(password);
}

void PeripheralHelper::requestSetPassword(std::string_view newPassword)
{
    penCommParser_->requestSetPassword(newPassword);
}

void PeripheralHelper::requestChangePassword(std::uint8_t usePassword, std::string_view currentPassword,
                                             std::string_view newPassword)
{
    penCommParser_->requestChangePassword(usePassword, currentPassword, newPassword);
}

void PeripheralHelper::requestPenSettingInfo()
{
    penCommParser_->requestPenSettingInfo();
}

std::optional<PenVersionInfo> PeripheralHelper::getPenVersionInfo() const
{
    // Empty while the parser holds no version information from the pen; requestSetPenPressureStep
    // relies on this to know whether the sensor type is known yet.
    return penCommParser_->penVersionInfo();
}

void PeripheralHelper::requestSetPenTime()
{
    penCommParser_->requestSetPenTime();
}

void PeripheralHelper::requestSetPenAutoPowerOffTime(std::uint16_t minutes)
{
    penCommParser_->requestSetPenAutoPowerOffTime(minutes);
}

void PeripheralHelper::requestSetPenCapOff(OnOff value)
{
    penCommParser_->requestSetPenCapOff(value);
}

void PeripheralHelper::requestSetPenAutoPowerOn(OnOff value)
{
    penCommParser_->requestSetPenAutoPowerOn(value);
}

void PeripheralHelper::requestSetPenBeep(OnOff value)
{
    penCommParser_->requestSetPenBeep(value);
}

void PeripheralHelper::requestSetPenHover(OnOff value)
{
    penCommParser_->requestSetPenHover(value);
}

void PeripheralHelper::requestSetPenOfflineSave(OnOff value)
{
    penCommParser_->requestSetPenOfflineSave(value);
}

void PeripheralHelper::requestSetPenLEDColor(LEDColor color)
{
    penCommParser_->requestSetPenLEDColor(color);
}

void PeripheralHelper::requestSetPenPressureStep(PenSettingStruct::Sensitive step)
{
    // Without the pen's version the sensor type is unknown, so the step is dropped with only a
    // trace; call again once the version has arrived.
    const auto version = penCommParser_->penVersionInfo();
    if (!version) {
        platform::trace("Not support Pressure Sensor function");
        return;
    }
    // An FSC sensor gets the FSC step request; every other sensor type gets the FSR one.
    if (version->pressureSensorType == PressureSensorType::FSC)
        penCommParser_->requestSetPenFSCStep(step);
    else
        penCommParser_->requestSetPenFSRStep(step);
}

void PeripheralHelper::requestOfflineNoteList()
{
    penCommParser_->requestOfflineNoteList();
}

void PeripheralHelper::requestOfflinePageList(std::uint8_t section, std::uint32_t owner, std::uint32_t note)
{
    penCommParser_->requestOfflinePageList(section, owner, note);
}

void PeripheralHelper::requestOfflineData(std::uint8_t section, std::uint32_t owner, std::uint32_t note,
                                          std::uint32_t page)
{
    // One page is sent as a one-element list, so page 7 goes out as {7}.
    penCommParser_->requestOfflineData(section, owner, note, std::vector<std::uint32_t>{page});
}

void PeripheralHelper::requestOfflineData(std::uint8_t section, std::uint32_t owner, std::uint32_t note)
{
    // No page list at all, which the parser tells apart from a list of pages.
    penCommParser_->requestOfflineData(section, owner, note, std::nullopt);
}

void PeripheralHelper::requestDeleteOfflineData(std::uint8_t section, std::uint32_t owner,
                                                const std::vector<std::uint32_t>& notes)
{
    penCommParser_->requestDeleteOfflineData(section, owner, notes);
}

void PeripheralHelper::setCancelOfflineSync(bool cancel)
{
    penCommParser_->setCancelOfflineSync(cancel);
}

void PeripheralHelper::requestUsingNote(const std::vector<requests::NoteEntry>& entries)
{
    penCommParser_->requestUsingNote(entries);
}

void PeripheralHelper::requestUsingAllNote()
{
    penCommParser_->requestUsingAllNote();
}

void PeripheralHelper::updateFirmwareFirst(ByteSpan image, std::string_view deviceName, std::string_view firmwareVersion)
{
    // The last argument is fixed to true here; callers of this method cannot choose it.
    penCommParser_->updateFirmwareFirst(image, deviceName, firmwareVersion, true);
}

void PeripheralHelper::cancelFirmwareUpdate()
{
    // Only sets the parser's flag; nothing is written to the pen from here.
    penCommParser_->setCancelFWUpdate(true);
}

std::optional<ProfileError> PeripheralHelper::createProfile(std::string_view name, ByteSpan password)
{
    // Nullopt means the checks passed and the request went to the parser; an error means nothing
    // was sent.
    return checked::createProfile(*penCommParser_, name, password);
}

std::optional<ProfileError> PeripheralHelper::deleteProfile(std::string_view name, ByteSpan password)
{
    return checked::deleteProfile(*penCommParser_, name, password);
}

std::optional<ProfileError> PeripheralHelper::requestProfileInfo(std::string_view name)
{
    return checked::requestProfileInfo(*penCommParser_, name);
}

std::optional<ProfileError> PeripheralHelper::writeProfileValue(std::string_view name, ByteSpan password,
                                                                const requests::ProfileValues& data)
{
    return checked::writeProfileValue(*penCommParser_, name, password, data);
}

std::optional<ProfileError> PeripheralHelper::readProfileValue(std::string_view name,
                                                               const std::vector<std::string>& keys)
{
    return checked::readProfileValue(*penCommParser_, name, keys);
}

std::optional<ProfileError> PeripheralHelper::deleteProfileValue(std::string_view name, ByteSpan password,
                                                                 const std::vector<std::string>& keys)
{
    return checked::deleteProfileValue(*penCommParser_, name, password, keys);
}

} // namespace quorvel::pen::ble
