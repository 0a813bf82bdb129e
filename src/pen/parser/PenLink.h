#pragma once

#include "pen/wire/AnswerRecords.h"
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
    virtual void requestOfflinePageList(std::uint8_t section, std::uint32_t owner, std::uint32_t note) = 0;

    // Profile requests, unchecked: the checked operations of ProfileOperations.h come first.
    virtual void createProfile(std::string_view name, const requests::ProfilePassword& password) = 0;
    virtual void deleteProfile(std::string_view name, const requests::ProfilePassword& password) = 0;
    virtual void getProfileInfo(std::string_view name) = 0;
    virtual void writeProfileValue(std::string_view name, const requests::ProfilePassword& password,
                                   const requests::ProfileValues& data) = 0;
    virtual void readProfileValue(std::string_view name, const std::vector<std::string>& keys) = 0;
    virtual void deleteProfileValue(std::string_view name, const requests::ProfilePassword& password,
                                    const std::vector<std::string>& keys) = 0;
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
