#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace quorvel::sync {

// Standard Base64 ("+", "/", "=" padding), one unbroken line, appended to out.
void appendBase64(std::span<const std::uint8_t> bytes, std::string& out);

constexpr std::size_t base64Length(std::size_t byteCount)
{
    return (byteCount + 2) / 3 * 4;
}

} // namespace quorvel::sync
