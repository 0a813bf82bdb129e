#pragma once

#include <optional>
#include <string>
#include <string_view>

// What the password sheet accepts: four digits, never the pens' factory password.
namespace quorvel::views {

inline constexpr std::size_t passwordLimitCount = 4;

// The digits of the text in their order, at most the first four: the field never holds anything else.
std::string filterDigits(std::string_view text);

// The key of the message that refuses the password; none when it may be sent.
std::optional<std::string_view> validatePassword(std::string_view password);

} // namespace quorvel::views
