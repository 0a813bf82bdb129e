#pragma once

#include "pen/wire/AnswerRecords.h"
#include "pen/wire/Bytes.h"
#include "pen/parser/PenTransport.h"
#include "pen/parser/ProfileRequests.h"
#include "pen/parser/ZorPenDataDelegate.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::pen {

// What the pen hub and its helpers ask of a pen's protocol parser.
class PenParserPort {
public:
    virtual ~PenParserPort() = default;

    virtual void setPenDelegate(std::weak_ptr<ZorPenDataDelegate> delegate) = 0;
    virtual std::optional<PenVersionInfo> penVersionInfo() const = 0;
    virtual std::optional<float> protocolVersion() const = 0;

    virtual void requestUsingAllNote() = 0;
    // The settings request; the answer carries the battery level.
    virtual void requestPenSettingInfo() = 0;
    // The pen answers with its authorisation or a new password request.
    virtual void requestComparePasswordSDK2(std::string_view password) = 0;
    virtual void requestSetPenHover(OnOff value) = 0;
    // Stored notes: the list, one note's pages, one note's strokes (chunk by chunk; the page list
    // is not sent) and the deletion of notes of one section and owner.
    virtual void requestOfflineNoteList() = 0;
    virtual void requestOfflinePageList(std::uint8_t section, std::uint32_t owner, std::uint32_t note) = 0;
    virtual void requestOfflineData(std::uint8_t section, std::uint32_t owner, std::uint32_t note,
                                    const std::optional<std::vector<std::uint32_t>>& pages) = 0;
    virtual void requestDeleteOfflineData(std::uint8_t section, std::uint32_t owner,
                                          const std::vector<std::uint32_t>& notes) = 0;
    // Password changes; the pen's answer reaches the hub's password-change closure. Setting one uses
    // the password the parser last saw accepted as the current one.
    virtual void requestSetPassword(std::string_view newPassword) = 0;
    virtual void requestChangePassword(std::uint8_t usePassword, std::string_view currentPassword,
                                       std::string_view newPassword) = 0;

    // Profile requests, unchecked: the checked operations of ProfileOperations.h come first.
    virtual void createProfile(std::string_view name, const requests::ProfilePassword& password) = 0;
    virtual void deleteProfile(std::string_view name, const requests::ProfilePassword& password) = 0;
    virtual void getProfileInfo(std::string_view name) = 0;
    virtual void writeProfileValue(std::string_view name, const requests::ProfilePassword& password,
                                   const requests::ProfileValues& data) = 0;
    virtual void readProfileValue(std::string_view name, const std::vector<std::string>& keys) = 0;
    virtual void deleteProfileValue(std::string_view name, const requests::ProfilePassword& password,
                                    const std::vector<std::string>& keys) = 0;

    // Starts a firmware transfer of this image; the pen then asks for each piece.
    virtual void updateFirmwareFirst(ByteSpan image, std::string_view deviceName, std::string_view firmwareVersion,
                                     bool compress) = 0;
    // With the flag set, every following piece reply tells the pen to stop; a new start clears it.
    virtual void setCancelFWUpdate(bool cancel) = 0;
};

// One connected pen as the hub keeps it: its transport, the parser that reads it, and the
// sub-name it advertised when it was found.
struct PenLink {
    std::shared_ptr<PenTransport> transport;
    std::shared_ptr<PenParserPort> parser;
    std::string advertisedSubName;

    std::string macAddress() const { return transport ? transport->macAddress() : std::string(); }
};

} // namespace quorvel::pen
