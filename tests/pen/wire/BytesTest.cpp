/*
 * Pins the shared byte helpers: bounds-checked little-endian reads and writes, the text rules for
 * fixed-width fields, checksum sums, colour conversion, the two dot blob forms and the raw-value
 * conversions of the protocol enums. Each reader returns a neutral value (0, an empty string or no
 * case) rather than reading outside its input.
 */
#include "pen/wire/Bytes.h"
#include "pen/wire/Dot.h"
#include "pen/parser/PenTransport.h"
#include "pen/wire/PenTypes.h"

#include <gtest/gtest.h>

using namespace quorvel::pen;

TEST(Bytes, ReadsLittleEndianFieldsAndNothingOutsideTheBytes)
{
    const Bytes bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09};
    // 0x01 0x02 read little-endian gives 0x0201.
    EXPECT_EQ(readUInt16LE(bytes, 0), 0x0201);
    EXPECT_EQ(readUInt24LE(bytes, 1), 0x040302u);
    EXPECT_EQ(readUInt32LE(bytes, 5), 0x09080706u);
    EXPECT_EQ(readUInt64LE(bytes, 1), 0x0908070605040302ull);
    // A read whose end falls past the last byte gives 0, not a partly filled value: offset 6 would
    // need bytes 6 to 9 of nine.
    EXPECT_EQ(readUInt32LE(bytes, 6), 0u);
    EXPECT_EQ(readUInt64LE(bytes, 100), 0u);
    EXPECT_EQ(littleEndianBytes(std::uint16_t{0x1211}), (std::array<std::uint8_t, 2>{0x11, 0x12}));
    EXPECT_EQ(littleEndianBytes(std::uint32_t{0x01020304}), (std::array<std::uint8_t, 4>{4, 3, 2, 1}));
    EXPECT_EQ(littleEndianBytes(std::uint64_t{0x0102030405060708}), (std::array<std::uint8_t, 8>{8, 7, 6, 5, 4, 3, 2, 1}));
}

TEST(Bytes, TextHelpersFollowThePensRules)
{
    // NUL bytes are dropped wherever they sit rather than ending the string.
    EXPECT_EQ(bytesToString(Bytes{0x41, 0x00, 0x42, 0x00, 0x00}), "AB");
    // Any invalid UTF-8, including a cut, overlong or surrogate sequence, makes the whole result
    // empty rather than only the bad part.
    EXPECT_EQ(bytesToString(Bytes{0xFF, 0xFE}), "");
    EXPECT_EQ(bytesToString(Bytes{0xEC, 0x95, 0x88}), "\xEC\x95\x88");
    EXPECT_EQ(bytesToString(Bytes{0xEC, 0x95}), "");       // cut in the middle of a character
    EXPECT_EQ(bytesToString(Bytes{0xC0, 0x80}), "");       // overlong form
    EXPECT_EQ(bytesToString(Bytes{0xED, 0xA0, 0x80}), ""); // surrogate
    const auto field = textField16("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(std::string(field.begin(), field.end()), "ABCDEFGHIJKLMNOP");
    EXPECT_EQ(textField8("2.18"), (std::array<std::uint8_t, 8>{0x32, 0x2E, 0x31, 0x38, 0, 0, 0, 0}));
    EXPECT_EQ(hexString(Bytes{0x0A, 0x1B}), "0a1b");
    EXPECT_EQ(hexString(Bytes{}), "");
    EXPECT_EQ(byteSum(Bytes{}), 0u);
    // The sum is not cut to one byte: 0xFF + 0xFF + 0x02 is 0x200.
    EXPECT_EQ(byteSum(Bytes{0xFF, 0xFF, 0x02}), 0x200u);
}

TEST(Bytes, PenColorTakesEachComponentAsAllOrNothing)
{
    const PenColor black{0, 0, 0, 1};
    EXPECT_EQ(penColorFromARGB(0xFF000000), black);
    // A component of 0x80 reads as 0, like 0x00; only the 0xFF components here read as 1, alpha
    // included.
    EXPECT_EQ(penColorFromARGB(0xFF808080), black);
    EXPECT_EQ(penColorFromARGB(0xFFFF0000), (PenColor{1, 0, 0, 1}));
    EXPECT_EQ(penColorFromARGB(0x0000FF00), (PenColor{0, 1, 0, 0}));
}

TEST(Bytes, DotBlobsRoundTripAndStayApartFromTheEventForm)
{
    Dot dot;
    dot.nTimeDelta = 7;
    dot.force = 0.5f;
    dot.x = 12.25f;
    dot.y = 300.5f;
    dot.xtilt = 10;
    dot.ytilt = 20;
    dot.twist = 0x1234;
    // The 16-byte blob keeps the time delta in its first byte and only the twist's low byte in its
    // last.
    const DotBlob16 blob16 = dot.dotBytes16();
    EXPECT_EQ(blob16[0], 7);
    EXPECT_EQ(blob16[15], 0x34); // low byte of the twist only
    const Dot from16 = Dot::fromBlob16(blob16);
    EXPECT_TRUE(from16.isValid);
    EXPECT_EQ(from16.x, 12.25f);
    EXPECT_EQ(from16.force, 0.5f);
    EXPECT_EQ(from16.twist, 0x34);
    EXPECT_EQ(from16.nTimeDeltaFor17Bytes, 0);

    // The 17-byte form starts with 0x00 and the delta at byte 1, so reading it back puts 0x0700
    // into the 17-byte delta and leaves the plain delta and twist at 0.
    const DotBlob17 blob17 = dot.dotBytes17();
    EXPECT_EQ(blob17[0], 0x00);
    EXPECT_EQ(blob17[1], 7);
    const Dot from17 = Dot::fromBlob17(blob17);
    EXPECT_EQ(from17.nTimeDeltaFor17Bytes, 0x0700);
    EXPECT_EQ(from17.nTimeDelta, 0);
    EXPECT_EQ(from17.twist, 0);
    EXPECT_EQ(from17.twistFor17Bytes, 0x34);
    EXPECT_EQ(from17.y, 300.5f);
}

TEST(PenTypes, RawValuesConvertBothWaysAndUnknownBytesGiveNoCase)
{
    // Bytes with no case give an empty optional; 0xFF is the setup type's own NotDefine case and 9
    // is OnOff::Ignore.
    EXPECT_FALSE(penConnectingTypeFromRaw(2));
    EXPECT_EQ(penConnectingTypeFromRaw(1), PenConnectingType::HID);
    EXPECT_FALSE(penSetupTypeFromRaw(0));
    EXPECT_FALSE(penSetupTypeFromRaw(14));
    EXPECT_EQ(penSetupTypeFromRaw(0xFF), PenSetupType::NotDefine);
    EXPECT_FALSE(penPowerOffReasonFromRaw(9));
    EXPECT_FALSE(deviceTypeFromRaw(0));
    EXPECT_FALSE(deviceTypeFromRaw(4));
    EXPECT_FALSE(onOffFromRaw(2));
    EXPECT_EQ(onOffFromRaw(9), OnOff::Ignore);
    EXPECT_EQ(profileStatusFromRaw(0x40), ProfileStatus::BufferSizeDifference);
    EXPECT_FALSE(profileStatusFromRaw(0x41));
    EXPECT_FALSE(profileTypeFromRaw(0x04));
    EXPECT_EQ(rawValue(ProfileType::KeyDelete), 0x13);
    EXPECT_FALSE(ledColorFromRaw(8));
    EXPECT_EQ(ledColorBytes(LEDColor::VIOLET), (std::array<std::uint8_t, 4>{0xCD, 0x3F, 0x9C, 0xFF}));
    EXPECT_EQ(ledColorBytes(LEDColor::BLACK), (std::array<std::uint8_t, 4>{0x00, 0x00, 0x00, 0xFF}));
}
