#pragma once

#include <string>
#include <string_view>

namespace quorvel::pen {

// The registered-pen functions the pen-profile reader needs; the store implements them.
class RegisteredPenNames {
public:
    virtual ~RegisteredPenNames() = default;

    // The pen's stored sub-name, or "" when the account has no record of the pen.
    virtual std::string getPenSubName(std::string_view macAddress, std::string_view account) = 0;
    virtual void changeSubNamePen(std::string_view macAddress, std::string_view subName, std::string_view account) = 0;
};

} // namespace quorvel::pen
