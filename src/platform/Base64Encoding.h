#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace quorvel::platform {

// Standard Base64 ("+", "/", "=" padding), one unbroken line, appended to out.
void appendBase64(std::span<const std::uint8_t> bytes, std::string& out);

constexpr std::size_t base64Length(std::size_t byteCount)
{
    return (byteCount + 2) / 3 * 4;
}

// The same for bytes that come piece by piece: each group of three is written as soon as it is whole,
// straight onto the end of out, and finish() writes the last group with its padding.
class Base64Appender {
public:
    explicit Base64Appender(std::string& out) : out_(out) {}

    void push(char byte);
    void append(std::string_view bytes);
    void finish();

private:
    void flushHeld();

    std::string& out_;
    std::uint8_t held_[3] = {};
    std::size_t heldCount_ = 0;
};

} // namespace quorvel::platform
