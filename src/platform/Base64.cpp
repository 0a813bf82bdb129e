/*
 * Decodes standard Base64 strictly through a 256-entry table that maps each alphabet character to
 * its 6-bit value and every other byte to a mark. decodeBase64Strict sizes the output with
 * decodedBase64Size, then fills it with decodeBase64StrictInto, which decodes the whole groups in
 * one pass and the padded last group separately.
 */
#include "platform/Base64.h"

#include <array>

namespace quorvel::platform {
namespace {

constexpr std::uint8_t invalid = 0xFF;

constexpr std::array<std::uint8_t, 256> makeDecodeTable()
{
    std::array<std::uint8_t, 256> table{};
    table.fill(invalid);
    constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    for (std::size_t i = 0; i < alphabet.size(); ++i)
        table[static_cast<unsigned char>(alphabet[i])] = static_cast<std::uint8_t>(i);
    return table;
}

constexpr auto decodeTable = makeDecodeTable();

std::uint8_t sextet(char c)
{
    return decodeTable[static_cast<unsigned char>(c)];
}

std::size_t paddingOf(std::string_view text)
{
    if (text.empty() || text.back() != '=')
        return 0;
    // A non-empty text reaching here has a length that is a multiple of 4, so it has at least four
    // characters and the index is in range.
    return text[text.size() - 2] == '=' ? 2 : 1;
}

} // namespace

std::optional<std::size_t> decodedBase64Size(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    // Eight characters ending in one '=' give 8 / 4 × 3 − 1 = 5 bytes.
    return text.size() / 4 * 3 - paddingOf(text);
}

bool decodeBase64StrictInto(std::string_view text, std::uint8_t* out)
{
    if (text.size() % 4 != 0)
        return false;
    if (text.empty())
        return true;
    const std::size_t padding = paddingOf(text);
    // Every group but the last is four alphabet characters.
    const std::size_t fullGroupsEnd = text.size() - 4;
    const char* in = text.data();
    std::uint8_t bad = 0;
    for (std::size_t i = 0; i < fullGroupsEnd; i += 4) {
        const std::uint8_t a = sextet(in[i]), b = sextet(in[i + 1]), c = sextet(in[i + 2]), d = sextet(in[i + 3]);
        // The mark is 0xFF and real values are below 64, so OR-ing the top two bits of all four
        // values and testing once after the loop catches any bad character; bytes already written
        // are then meaningless.
        bad |= (a | b | c | d) & 0xC0;  // only the invalid mark has these bits
        const std::uint32_t group = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) | d;
        out[0] = static_cast<std::uint8_t>(group >> 16);
        out[1] = static_cast<std::uint8_t>(group >> 8);
        out[2] = static_cast<std::uint8_t>(group);
        out += 3;
    }
    if (bad)
        return false;

    // The last group: two, three or four alphabet characters, then the padding.
    const std::string_view last = text.substr(fullGroupsEnd);
    std::uint32_t group = 0;
    // A padding of 2 reads two characters for one byte, and 1 reads three for two bytes; an '='
    // before the padding is not an alphabet character and fails here.
    for (std::size_t i = 0; i < 4 - padding; ++i) {
        const std::uint8_t value = sextet(last[i]);
        if (value == invalid)
            return false;
        group |= std::uint32_t(value) << (18 - 6 * i);
    }
    *out++ = static_cast<std::uint8_t>(group >> 16);
    if (padding < 2)
        *out++ = static_cast<std::uint8_t>(group >> 8);
    if (padding < 1)
        *out = static_cast<std::uint8_t>(group);
    return true;
}

std::optional<std::vector<std::uint8_t>> decodeBase64Strict(std::string_view text)
{
    const auto size = decodedBase64Size(text);
    if (!size)
        return std::nullopt;
    std::vector<std::uint8_t> bytes(*size);
    if (!decodeBase64StrictInto(text, bytes.data()))
        return std::nullopt;
    return bytes;
}

} // namespace quorvel::platform
