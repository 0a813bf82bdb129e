#include "platform/Base64.h"

#include <gtest/gtest.h>

#include <string>

using quorvel::platform::decodeBase64Strict;

namespace {

std::string asText(const std::vector<std::uint8_t>& bytes)
{
    return {bytes.begin(), bytes.end()};
}

// The reference encoder for the round trip; written the plain way, three bytes at a time.
std::string encode(const std::vector<std::uint8_t>& bytes)
{
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = std::uint32_t(bytes[i]) << 16;
        if (n > 1)
            group |= std::uint32_t(bytes[i + 1]) << 8;
        if (n > 2)
            group |= bytes[i + 2];
        for (std::size_t k = 0; k < 4; ++k)
            out += k <= n ? alphabet[(group >> (18 - 6 * k)) & 0x3F] : '=';
    }
    return out;
}

} // namespace

TEST(Base64Strict, DecodesTheStandardVectors)
{
    const std::pair<std::string, std::string> cases[] = {
        {"", ""}, {"Zg==", "f"}, {"Zm8=", "fo"}, {"Zm9v", "foo"},
        {"Zm9vYg==", "foob"}, {"Zm9vYmE=", "fooba"}, {"Zm9vYmFy", "foobar"},
    };
    for (const auto& [text, expected] : cases) {
        const auto bytes = decodeBase64Strict(text);
        ASSERT_TRUE(bytes) << text;
        EXPECT_EQ(asText(*bytes), expected) << text;
    }
}

TEST(Base64Strict, RefusesWhatALenientDecoderWouldSkip)
{
    const std::string cases[] = {
        "Zg=",                               // length not a multiple of 4
        "Zm9vY",                             // likewise, no padding
        "Zm9v\nYmFy",                        // line break
        "Zm9v YmFy",                         // space
        " Zm9vYmF",                          // leading space keeps the length a multiple of 4
        "data:image/png;base64,Zm9vYmFy",    // data-URL header
        "Zm9-_mFy",                          // URL-safe alphabet
        "Zg==Zm9v",                          // padding in the middle
        "Z===",                              // three padding characters
        "====",                              // padding alone
        "Zm9vYmFy====",                      // a whole group of padding
        "Zm=v",                              // padding before a letter in the last group
        std::string("Zm9v\0mFy", 8),         // a NUL byte
        "Zm9v\xC3\xA9mF",                    // a non-ASCII character
    };
    for (const auto& text : cases)
        EXPECT_FALSE(decodeBase64Strict(text)) << text;
}

TEST(Base64Strict, RoundTripsEveryByteValueAtEveryLength)
{
    std::vector<std::uint8_t> bytes;
    for (int length = 0; length <= 260; ++length) {
        const auto decoded = decodeBase64Strict(encode(bytes));
        ASSERT_TRUE(decoded) << length;
        EXPECT_EQ(*decoded, bytes) << length;
        bytes.push_back(static_cast<std::uint8_t>(255 - length));
    }
}
