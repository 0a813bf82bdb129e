/*
 * Cleans typed text down to at most four digits, and names the message key that refuses a password
 * that is empty, short or the pens' factory password.
 */
#include "views/password/PasswordInput.h"

#include "pen/parser/PenCommParser.h"

namespace quorvel::views {

std::string filterDigits(std::string_view text)
{
    std::string digits;
    for (const char c : text) {
        // Scanning stops once four digits are kept, so "12a345" gives "1234".
        if (digits.size() == passwordLimitCount)
            break;
        if (c >= '0' && c <= '9')
            digits.push_back(c);
    }
    return digits;
}

std::optional<std::string_view> validatePassword(std::string_view password)
{
    if (password.empty())
        return "Dialog_passwordEmpty";
    // Both checks run in this order, so an empty password gets its own message rather than the
    // count message.
    if (password.size() < passwordLimitCount)
        return "Dialog_passwordCountLimit";
    if (password == pen::PenCommParser::kFactoryPassword)
        return "Dialog_passwordNotAllow";
    return std::nullopt;
}

} // namespace quorvel::views
