/*
 * Encodes bytes as Base64 straight into the caller's string, resizing it once to the final length
 * and then writing through a pointer.
 */
#include "sync/Base64.h"

namespace quorvel::sync {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
} // namespace

void appendBase64(std::span<const std::uint8_t> bytes, std::string& out)
{
    const std::size_t start = out.size();
    out.resize(start + base64Length(bytes.size()));
    char* write = out.data() + start;
    std::size_t i = 0;
    // Each full group of three bytes becomes a 24-bit number split into four 6-bit indexes: 0x4D
    // 0x61 0x6E give 19, 22, 5 and 46.
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = std::uint32_t(bytes[i]) << 16 | std::uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        *write++ = kAlphabet[group >> 18];
        *write++ = kAlphabet[group >> 12 & 0x3F];
        *write++ = kAlphabet[group >> 6 & 0x3F];
        *write++ = kAlphabet[group & 0x3F];
    }
    // One leftover byte gives two characters and "==", two give three characters and "=".
    // base64Length rounds up, so the room is already there.
    if (const std::size_t rest = bytes.size() - i) {
        const std::uint32_t group = std::uint32_t(bytes[i]) << 16 | (rest == 2 ? std::uint32_t(bytes[i + 1]) << 8 : 0);
        *write++ = kAlphabet[group >> 18];
        *write++ = kAlphabet[group >> 12 & 0x3F];
        *write++ = rest == 2 ? kAlphabet[group >> 6 & 0x3F] : '=';
        *write++ = '=';
    }
}

} // namespace quorvel::sync
