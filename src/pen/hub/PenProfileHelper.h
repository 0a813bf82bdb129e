#pragma once

#include "pen/parser/PenLink.h"
#include "pen/wire/ProfileStruct.h"
#include "pen/hub/RegisteredPenNames.h"
#include "pen/parser/ZorPenMessage.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace quorvel::platform {
class NotificationCenter;
class UserDefaults;
}

namespace quorvel::pen {

// Keeps a pen's name in a profile on the pen itself: after authorisation the name is read from
// the pen into its registered-pen record; a pen without the profile or the key gets them, with
// the name it advertises; a rename is written to the key. Each answer decides the next request.
//
// A name profile made with another profile password refuses our writes, and every failed write is
// read back as a missing key; so the helper writes on its own at most once per authorisation or
// rename of a pen, and the count starts again when the shell or the name sheet asks.
class PenProfileHelper {
public:
    static constexpr std::string_view kProfileName = "mivasko2";
    static constexpr std::string_view kNameKey = "N_name";
    // The setting that holds the profile password (eight bytes, text or bytes). Every installation
    // must use the same value, or pens written by one refuse the others; so the default is fixed.
    static constexpr std::string_view kProfilePasswordKey = "penProfilePassword";
    static constexpr int kAutomaticWritesPerAsk = 1;

    // Reads the signed-in account and the profile password from `defaults`; none: empty ones of its
    // own, as on a first start. A name read from a pen is posted to `notifications`, which outlives
    // the helper; nowhere when none is given.
    explicit PenProfileHelper(std::shared_ptr<RegisteredPenNames> registeredPens = nullptr,
                              std::shared_ptr<const platform::UserDefaults> defaults = nullptr,
                              platform::NotificationCenter* notifications = nullptr);

    void setRegisteredPens(std::shared_ptr<RegisteredPenNames> registeredPens);

    // The shell, when a Bluetooth pen has been authorised.
    void requestPenProfileInformation(const PenLink& controller);
    void requestPenProfileCreate(const PenLink& controller);
    void requestPenProfileName(const PenLink& controller);
    // The name sheet, after the user renamed the pen.
    void setPenProfileName(std::string_view name, const PenLink& controller);

    // The hub, with each PEN_PROFILE message of a Bluetooth pen.
    void handlePenProfileMessage(const PenLink& controller, const ZorPenMessage& message);
    void parsePenProfileInformation(ProfileStatus status, ProfileType type, const ProfileStruct::Data& data,
                                    const PenLink& controller);
    void parsePenProfileKey(ProfileStatus status, const ProfileStruct::Data& data, const PenLink& controller);

    // The profile password from its setting; never traced.
    Bytes profilePassword() const;

private:
    // A write the helper decides on itself, within the pen's allowance.
    void writeNameOnItsOwn(std::string_view name, const PenLink& controller);
    void writeName(std::string_view name, const PenLink& controller);
    void resetAllowance(const std::string& macAddress);
    std::string signedInAccount() const;

    const std::shared_ptr<const platform::UserDefaults> defaults_;
    platform::NotificationCenter* const notifications_;
    mutable std::mutex mutex_;
    std::shared_ptr<RegisteredPenNames> registeredPens_;
    std::map<std::string, int, std::less<>> automaticWrites_; // per MAC address, since the last ask
};

} // namespace quorvel::pen
