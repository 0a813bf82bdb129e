/*
 * Encodes bytes as standard Base64, either all at once with appendBase64 or incrementally through
 * Base64Appender, which keeps up to two bytes that do not yet form a group of three and encodes
 * whole groups as they arrive. finish() must come last, since only it writes the held bytes with
 * their padding.
 */
#include "platform/Base64Encoding.h"

namespace quorvel::platform {
namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
} // namespace

void appendBase64(std::span<const std::uint8_t> bytes, std::string& out)
{
    const std::size_t start = out.size();
    // The output is sized once in advance: 4 bytes take (4 + 2) / 3 × 4 = 8 characters.
    out.resize(start + base64Length(bytes.size()));
    char* write = out.data() + start;
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const std::uint32_t group = std::uint32_t(bytes[i]) << 16 | std::uint32_t(bytes[i + 1]) << 8 | bytes[i + 2];
        *write++ = kAlphabet[group >> 18];
        *write++ = kAlphabet[group >> 12 & 0x3F];
        *write++ = kAlphabet[group >> 6 & 0x3F];
        *write++ = kAlphabet[group & 0x3F];
    }
    if (const std::size_t rest = bytes.size() - i) {
        // One leftover byte gives two characters and "=="; two give three characters and one "=".
        const std::uint32_t group = std::uint32_t(bytes[i]) << 16 | (rest == 2 ? std::uint32_t(bytes[i + 1]) << 8 : 0);
        *write++ = kAlphabet[group >> 18];
        *write++ = kAlphabet[group >> 12 & 0x3F];
        *write++ = rest == 2 ? kAlphabet[group >> 6 & 0x3F] : '=';
        *write++ = '=';
    }
}

void Base64Appender::flushHeld()
{
    appendBase64(std::span<const std::uint8_t>(held_, heldCount_), out_);
    heldCount_ = 0;
}

void Base64Appender::push(char byte)
{
    held_[heldCount_++] = static_cast<std::uint8_t>(byte);
    if (heldCount_ < 3)
        return;
    // The JSON's small tokens come a byte at a time: their groups skip the bulk path.
    const std::uint32_t group = std::uint32_t(held_[0]) << 16 | std::uint32_t(held_[1]) << 8 | held_[2];
    const char encoded[4] = {kAlphabet[group >> 18], kAlphabet[group >> 12 & 0x3F], kAlphabet[group >> 6 & 0x3F],
                             kAlphabet[group & 0x3F]};
    out_.append(encoded, 4);
    heldCount_ = 0;
}

void Base64Appender::append(std::string_view bytes)
{
    const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.data());
    std::size_t size = bytes.size();
    // Held bytes are topped up to a full group first, so the bulk encoder starts on a group
    // boundary.
    while (heldCount_ != 0 && size != 0) {
        push(static_cast<char>(*data++));
        --size;
    }
    const std::size_t whole = size / 3 * 3;
    appendBase64(std::span<const std::uint8_t>(data, whole), out_);
    // At most two bytes stay held until the next append, push or finish.
    for (std::size_t i = whole; i < size; ++i)
        held_[heldCount_++] = data[i];
}

void Base64Appender::finish()
{
    if (heldCount_ != 0)
        flushHeld();
}

} // namespace quorvel::platform
