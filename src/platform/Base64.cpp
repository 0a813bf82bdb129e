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

} // namespace

std::optional<std::vector<std::uint8_t>> decodeBase64Strict(std::string_view text)
{
    if (text.size() % 4 != 0)
        return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=')
        padding = text[text.size() - 2] == '=' ? 2 : 1;

    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() / 4 * 3 - padding);
    // Every group but the last is four alphabet characters.
    const std::size_t fullGroupsEnd = text.empty() ? 0 : text.size() - 4;
    for (std::size_t i = 0; i < fullGroupsEnd; i += 4) {
        const std::uint8_t a = sextet(text[i]), b = sextet(text[i + 1]), c = sextet(text[i + 2]),
                           d = sextet(text[i + 3]);
        if ((a | b | c | d) & 0xC0) // only the invalid mark has these bits
            return std::nullopt;
        const std::uint32_t group = (std::uint32_t(a) << 18) | (std::uint32_t(b) << 12) | (std::uint32_t(c) << 6) | d;
        bytes.push_back(static_cast<std::uint8_t>(group >> 16));
        bytes.push_back(static_cast<std::uint8_t>(group >> 8));
        bytes.push_back(static_cast<std::uint8_t>(group));
    }
    if (text.empty())
        return bytes;

    // The last group: two, three or four alphabet characters, then the padding.
    const std::string_view last = text.substr(fullGroupsEnd);
    std::uint32_t group = 0;
    for (std::size_t i = 0; i < 4 - padding; ++i) {
        const std::uint8_t value = sextet(last[i]);
        if (value == invalid)
            return std::nullopt;
        group |= std::uint32_t(value) << (18 - 6 * i);
    }
    bytes.push_back(static_cast<std::uint8_t>(group >> 16));
    if (padding < 2)
        bytes.push_back(static_cast<std::uint8_t>(group >> 8));
    if (padding < 1)
        bytes.push_back(static_cast<std::uint8_t>(group));
    return bytes;
}

} // namespace quorvel::platform
