#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvel::pen {

using Bytes = std::vector<std::uint8_t>;
using ByteSpan = std::span<const std::uint8_t>;

// Little-endian field readers. A field that does not lie wholly inside the bytes reads as 0;
// record readers check their minimum length first, so this only guards against a slip.
constexpr std::uint8_t readUInt8(ByteSpan bytes, std::size_t offset)
{
    return offset < bytes.size() ? bytes[offset] : 0;
}

template <typename T, std::size_t Width = sizeof(T)>
constexpr T readLE(ByteSpan bytes, std::size_t offset)
{
    if (offset > bytes.size() || bytes.size() - offset < Width)
        return 0;
    T value = 0;
    for (std::size_t i = 0; i < Width; ++i)
        value |= static_cast<T>(bytes[offset + i]) << (8 * i);
    return value;
}

constexpr std::uint16_t readUInt16LE(ByteSpan bytes, std::size_t offset) { return readLE<std::uint16_t>(bytes, offset); }
constexpr std::uint32_t readUInt24LE(ByteSpan bytes, std::size_t offset) { return readLE<std::uint32_t, 3>(bytes, offset); }
constexpr std::uint32_t readUInt32LE(ByteSpan bytes, std::size_t offset) { return readLE<std::uint32_t>(bytes, offset); }
constexpr std::uint64_t readUInt64LE(ByteSpan bytes, std::size_t offset) { return readLE<std::uint64_t>(bytes, offset); }

template <typename T>
constexpr std::array<std::uint8_t, sizeof(T)> littleEndianBytes(T value)
{
    std::array<std::uint8_t, sizeof(T)> out{};
    for (std::size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<std::uint8_t>(static_cast<std::uint64_t>(value) >> (8 * i));
    return out;
}

// Appends a number least significant byte first.
template <typename T>
void appendLE(Bytes& out, T value)
{
    for (const std::uint8_t byte : littleEndianBytes(value))
        out.push_back(byte);
}

// Well-formed UTF-8: no overlong forms, surrogates or values past U+10FFFF.
bool isValidUtf8(std::string_view text);

// Text as the pen sends it: every zero byte dropped, the rest UTF-8; "" when that is not valid UTF-8.
std::string bytesToString(ByteSpan bytes);
// Inline: it runs over every dot of every stored-note chunk.
constexpr std::uint32_t byteSum(ByteSpan bytes)
{
    std::uint32_t sum = 0;
    for (const std::uint8_t byte : bytes)
        sum += byte; // wraps past 32 bits; no caller sums that much
    return sum;
}
// The sum of 16 bytes, for the 16-byte dot records that come by the thousand. With SSE2 (every x86-64)
// one instruction sums each half; elsewhere eight at a time: byte pairs into four 16-bit lanes, the
// lanes added by one multiplication, on either byte order.
inline std::uint32_t byteSum16(const std::uint8_t* bytes)
{
#if defined(__SSE2__)
    const __m128i halves =
        _mm_sad_epu8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), _mm_setzero_si128());
    return static_cast<std::uint32_t>(_mm_cvtsi128_si32(halves) + _mm_extract_epi16(halves, 4));
#else
    constexpr std::uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
    std::uint64_t words[2];
    std::memcpy(words, bytes, sizeof words);
    const std::uint64_t lanes = (words[0] & kEvenBytes) + ((words[0] >> 8) & kEvenBytes) + (words[1] & kEvenBytes) +
                                ((words[1] >> 8) & kEvenBytes);
    return static_cast<std::uint32_t>((lanes * 0x0001000100010001ull) >> 48);
#endif
}
// Fixed-width text fields: the UTF-8 bytes cut to the width, padded with zero bytes.
std::array<std::uint8_t, 16> textField16(std::string_view text);
std::array<std::uint8_t, 8> textField8(std::string_view text);
std::string hexString(ByteSpan bytes);

// Colour of a stroke as the pen reports it: each component is fully on or off.
struct PenColor {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 1;
    friend bool operator==(const PenColor&, const PenColor&) = default;
};

constexpr PenColor penColorFromARGB(std::uint32_t argb)
{
    auto component = [argb](int shift) { return ((argb >> shift) & 0xFF) == 0xFF ? 1.0f : 0.0f; };
    return PenColor{component(16), component(8), component(0), component(24)};
}

} // namespace quorvel::pen
