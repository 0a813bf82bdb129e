/*
 * Holds the text and hex helpers for pen bytes: a strict UTF-8 check, conversion of the pen's
 * zero-padded text to a string, fixed-width text fields for writing, and lowercase hex.
 */
#include "pen/wire/Bytes.h"

#include <algorithm>

namespace quorvel::pen {
namespace {

// Cuts by bytes, not characters, and leaves the unused tail zero: "abc" in 8 bytes gives a, b, c
// and five zero bytes.
template <std::size_t Width>
std::array<std::uint8_t, Width> textField(std::string_view text)
{
    std::array<std::uint8_t, Width> field{};
    std::copy_n(text.begin(), std::min(text.size(), Width), field.begin());
    return field;
}

} // namespace

bool isValidUtf8(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        std::size_t extra = 0;
        std::uint32_t codePoint = 0;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if ((lead & 0xE0) == 0xC0) {
            extra = 1;
            codePoint = lead & 0x1F;
        } else if ((lead & 0xF0) == 0xE0) {
            extra = 2;
            codePoint = lead & 0x0F;
        } else if ((lead & 0xF8) == 0xF0) {
            extra = 3;
            codePoint = lead & 0x07;
        } else {
            return false;
        }
        // The lead byte needs extra following bytes. With 0xE2 as the second-last byte only 2
        // bytes remain, and 2 <= 2, so the text is rejected.
        if (text.size() - i <= extra)
            return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Overlong forms, surrogates and values past Unicode are not UTF-8.
        static constexpr std::uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        // smallest is indexed by the number of continuation bytes: C0 80 decodes to 0, which is
        // below 0x80, so it fails as overlong.
        if (codePoint < smallest[extra] || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF))
            return false;
        i += extra + 1;
    }
    return true;
}

std::string bytesToString(ByteSpan bytes)
{
    std::string text;
    text.reserve(bytes.size());
    // Zero bytes are dropped wherever they sit, so the bytes a, 0, b read as "ab".
    for (const std::uint8_t byte : bytes)
        if (byte != 0)
            text.push_back(static_cast<char>(byte));
    // One bad sequence empties the whole string rather than trimming it.
    if (!isValidUtf8(text))
        return {};
    return text;
}

std::array<std::uint8_t, 16> textField16(std::string_view text) { return textField<16>(text); }
std::array<std::uint8_t, 8> textField8(std::string_view text) { return textField<8>(text); }

std::string hexString(ByteSpan bytes)
{
    static constexpr char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (const std::uint8_t byte : bytes) {
        // High nibble first: 0xA5 becomes "a5".
        text.push_back(digits[byte >> 4]);
        text.push_back(digits[byte & 0x0F]);
    }
    return text;
}

} // namespace quorvel::pen
