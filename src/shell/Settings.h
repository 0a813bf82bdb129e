#pragma once

#include "platform/UserDefaults.h"
#include "platform/Value.h"

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel::shell {

// Registers the six switches that default to on. "isBGMOn" stays unregistered on purpose: sounds are
// off until the user switches them on.
void registerDefaultSettings(platform::UserDefaults& defaults);

// The signed-in account, "Guest" when "lastLoginAccount" is absent.
std::string lastLoginAccountOrGuest(const platform::UserDefaults& defaults);

// A folder kept under a key as a file URL or as a plain path; none when nothing is stored.
std::optional<std::filesystem::path> storedFolder(const platform::UserDefaults& defaults, std::string_view key);
// The account's recording folder, kept under "tavoPenDataDestination".
std::optional<std::filesystem::path> tavoPenDataDestination(const platform::UserDefaults& defaults);

// The credential-store key of a pen's last entered password: account "_" plain MAC "_password".
std::string penPasswordKey(std::string_view account, std::string_view plainMac);

// A user-info value of the expected type; nothing when it is missing or of another type.
template <typename T>
std::optional<T> userInfoValue(const platform::ValueMap& userInfo, std::string_view key)
{
    const auto found = userInfo.find(key);
    if (found == userInfo.end())
        return std::nullopt;
    return platform::valueAs<T>(found->second);
}

inline std::optional<std::string> userInfoText(const platform::ValueMap& userInfo, std::string_view key)
{
    return userInfoValue<std::string>(userInfo, key);
}

// MAC texts: the plain form (twelve lower-case hex digits) travels in records, keys and notifications;
// views show the display form "AA:BB:CC:DD:EE:FF" (an odd last character forms a piece of its own).
std::string macDisplayText(std::string_view plainMac);
std::string macPlainText(std::string_view displayedMac);

} // namespace quorvel::shell
