/*
 * Percent-encodes text byte by byte, keeping only the unreserved characters, and joins form fields
 * into a urlencoded body.
 */
#include "platform/FormBody.h"

namespace quorvel::platform {
namespace {

bool isUnreserved(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

void appendEncoded(std::string& out, std::string_view text)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const unsigned char c : text) {
        if (isUnreserved(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // Upper-case hex of the byte's two halves: a space (0x20) becomes "%20", never "+".
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
}

} // namespace

std::string percentEncoded(std::string_view text)
{
    std::string out;
    // Every byte encodes to at most three characters, so one reservation covers the worst case.
    out.reserve(text.size() * 3);
    appendEncoded(out, text);
    return out;
}

std::string formURLEncoded(const std::vector<FormField>& fields)
{
    std::string body;
    for (const auto& [name, value] : fields) {
        // No '&' goes before the first pair, and an empty field list gives an empty body.
        if (!body.empty())
            body += '&';
        appendEncoded(body, name);
        body += '=';
        appendEncoded(body, value);
    }
    return body;
}

} // namespace quorvel::platform
