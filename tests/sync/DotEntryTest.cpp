/*
 * Checks how dots are packed for the ink store. Each dot becomes 17 little-endian bytes: a 16-bit
 * delta, then force, x and y as raw float bits, then one byte each for x tilt, y tilt and twist.
 * inkStoreDotText base64-encodes the joined entries as one line, and values too big for their
 * fields are clamped.
 */
#include "platform/Base64Encoding.h"
#include "sync/InkStoreDotEntry.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <bit>
#include <cmath>
#include <cstring>
#include <random>

namespace quorvel::sync {
namespace {

using store::ExtensionDotInfoData;
using Bytes = std::vector<std::uint8_t>;

// (delta, force, x, y, x tilt, y tilt, twist) as the pen link orders them.
ExtensionDotInfoData dot(std::int64_t delta, float force, float x, float y, std::int64_t xtilt, std::int64_t ytilt,
                         float twist)
{
    // The store type takes the tilts before force and position, so this helper only reorders its
    // arguments.
    return ExtensionDotInfoData(delta, xtilt, ytilt, force, x, y, twist);
}

const ExtensionDotInfoData kFirst = dot(258, 0.5f, 12.25f, 34.5f, 90, 45, 12.9f);
const ExtensionDotInfoData kSecond = dot(7, 1.0f, 100.75f, 0.0f, 0, 255, -0.5f);

Bytes entries(std::vector<ExtensionDotInfoData> dots)
{
    Bytes out;
    appendInkStoreDotEntries(dots, out);
    return out;
}

TEST(InkStoreDotEntry, SeventeenLittleEndianBytesPerDot)
{
    // Traced for kFirst: delta 258 gives 02 01, 0.5f gives 00 00 00 3F, 12.25f gives 00 00 44 41
    // and 34.5f gives 00 00 0A 42. Tilts 90 and 45 give 5A 2D, and twist 12.9 is cut to 12 (0C),
    // not rounded.
    EXPECT_EQ(entries({kFirst}),
              (Bytes{0x02, 0x01, 0x00, 0x00, 0x00, 0x3F, 0x00, 0x00, 0x44, 0x41, 0x00, 0x00, 0x0A, 0x42, 0x5A, 0x2D, 0x0C}));
    EXPECT_EQ(entries({kSecond}),
              (Bytes{0x07, 0x00, 0x00, 0x00, 0x80, 0x3F, 0x00, 0x80, 0xC9, 0x42, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0x00}));
    EXPECT_EQ(entries({kFirst, kSecond}).size(), 34u);
    // Appending keeps the bytes already there, so the entry starts after the 0xAA.
    Bytes appended{0xAA};
    appendInkStoreDotEntry(kFirst, appended);
    EXPECT_EQ(appended.size(), 18u);
    EXPECT_EQ(appended[1], 0x02);
}

TEST(InkStoreDotEntry, DotTextIsOneUnbrokenBase64Line)
{
    EXPECT_EQ(inkStoreDotText({}), "");
    // 17 bytes leave 2 over a multiple of 3, so the text ends in one '='. 34 bytes leave 1, so it
    // ends in '=='.
    EXPECT_EQ(inkStoreDotText(std::vector{kFirst}), "AgEAAAA/AABEQQAACkJaLQw=");
    EXPECT_EQ(inkStoreDotText(std::vector{kFirst, kSecond}), "AgEAAAA/AABEQQAACkJaLQwHAAAAgD8AgMlCAAAAAAD/AA==");

    // Every length agrees with Qt's encoder, and 200 dots stay on one line.
    std::mt19937 random(7);
    // 57 bytes encode to exactly 76 characters, the MIME line length, so 58 is the first size a
    // wrapping encoder would split. 3400 bytes are 200 dots.
    for (std::size_t size : {0, 1, 2, 3, 4, 5, 6, 57, 58, 3400}) {
        Bytes bytes(size);
        for (auto& byte : bytes)
            byte = static_cast<std::uint8_t>(random());
        std::string text;
        platform::appendBase64(bytes, text);
        EXPECT_EQ(text, QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(size)).toBase64().toStdString());
        EXPECT_EQ(text.find('\n'), std::string::npos);
    }
}

TEST(InkStoreDotEntry, ValuesOutsideTheirFieldsAreClamped)
{
    const struct {
        ExtensionDotInfoData dot;
        std::uint16_t delta;
        std::uint8_t xtilt, ytilt, twist;
    } cases[] = {
        {dot(-1, 0, 0, 0, -5, 300, NAN), 0, 0, 255, 0},
        {dot(70000, 0, 0, 0, 256, -1, 1e9f), 65535, 255, 0, 255},
        {dot(65535, 0, 0, 0, 255, 0, 255.99f), 65535, 255, 0, 255},
        {dot(0, 0, 0, 0, 0, 0, -INFINITY), 0, 0, 0, 0},
        {dot(0, 0, 0, 0, 0, 0, INFINITY), 0, 0, 0, 255},
        {dot(0, 0, 0, 0, 0, 0, -0.99f), 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const Bytes bytes = entries({c.dot});
        // Delta is bytes 0 and 1 read little-endian. A NaN twist gives 0, and twists are
        // truncated, so 255.99 gives 255 and -0.99 gives 0.
        EXPECT_EQ(bytes[0] | bytes[1] << 8, c.delta);
        EXPECT_EQ(bytes[14], c.xtilt);
        EXPECT_EQ(bytes[15], c.ytilt);
        EXPECT_EQ(bytes[16], c.twist) << c.dot.twist;
    }
}

TEST(InkStoreDotEntry, FloatsKeepTheirExactBits)
{
    std::mt19937 random(28);
    for (int i = 0; i < 10000; ++i) {
        const std::uint32_t bits[3] = {std::uint32_t(random()), std::uint32_t(random()), std::uint32_t(random())};
        const Bytes bytes = entries({dot(1, std::bit_cast<float>(bits[0]), std::bit_cast<float>(bits[1]),
                                         std::bit_cast<float>(bits[2]), 90, 90, 0)});
        // Random bit patterns include NaNs, infinities and subnormals. Each float's four bytes,
        // starting at offset 2, must read back bit for bit.
        for (int field = 0; field < 3; ++field) {
            std::uint32_t read = 0;
            for (int k = 0; k < 4; ++k)
                read |= std::uint32_t(bytes[2 + field * 4 + k]) << (8 * k);
            ASSERT_EQ(read, bits[field]);
        }
    }
}

} // namespace
} // namespace quorvel::sync
