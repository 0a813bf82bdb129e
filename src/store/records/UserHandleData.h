#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace quorvel::store {

// An account's handle on the ink store, stored by account.
struct UserHandleData {
    std::string account;
    std::int64_t handleId = 0;
    std::optional<std::string> scope;
    std::string dataPointer;  // the server-side read pointer
    std::optional<std::string> expireData;
    bool isActive = false;
    std::string createdAt;
    std::string modifiedAt;
};

// The handle as the ink store sends it and as the stored handle is handed out.
struct GoogleAccountUserHandleData {
    std::int64_t handleId = 0;
    std::optional<std::string> scope;
    std::string dataPointer;
    std::optional<std::string> expireData;
    bool isActive = false;
    std::string createdAt;
    std::string modifiedAt;

    bool operator==(const GoogleAccountUserHandleData&) const = default;
};

} // namespace quorvel::store
