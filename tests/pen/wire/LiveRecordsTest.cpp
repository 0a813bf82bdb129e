/*
 * Covers the readers of live pen events: dot events whose layout is chosen by payload length, page
 * addresses, pen up and down, compact and hover dots, dot errors and power-off reasons. Readers
 * that fail or meet unknown bytes fall back to fixed defaults, and the tests pin those defaults
 * along with the decoded fields.
 */
#include "pen/wire/Dot.h"
#include "pen/wire/LiveRecords.h"

#include <gtest/gtest.h>

using namespace quorvel::pen;

namespace {

// A 13-byte dot event: delta 5, force 128, x 10.50, y 20.25, tilts 30/40, twist 0x0102.
Bytes dotEvent13()
{
    // Force 0x0080 is 128, over the 256 passed as maximum gives 0.5; x 10 plus 50 hundredths is
    // 10.5; twist 02 01 is 0x0102.
    return {0x05, 0x80, 0x00, 0x0A, 0x00, 0x14, 0x00, 50, 25, 30, 40, 0x02, 0x01};
}

} // namespace

TEST(DotEvent, ReadsEachPayloadFormByItsLength)
{
    const Dot dot = Dot::readEvent(dotEvent13(), "a1b2c3d4e5f6", 256.0f);
    EXPECT_TRUE(dot.isValid);
    EXPECT_EQ(dot.nTimeDelta, 5);
    EXPECT_EQ(dot.force, 0.5f);
    EXPECT_EQ(dot.x, 10.5f);
    EXPECT_EQ(dot.y, 20.25f);
    EXPECT_EQ(dot.xtilt, 30);
    EXPECT_EQ(dot.ytilt, 40);
    EXPECT_EQ(dot.twist, 0x0102);
    EXPECT_EQ(dot.macAddress, "a1b2c3d4e5f6");
    EXPECT_EQ(dot.dotType, DotType::Move);
    EXPECT_EQ(dot.time, 0);
    EXPECT_EQ(dot.eventcount, 0);

    // Fourteen bytes mean a leading event-counter byte; the rest is read as the 13-byte form.
    Bytes withCounter = dotEvent13();
    withCounter.insert(withCounter.begin(), 0x09);
    const Dot counted = Dot::readEvent(withCounter, "", 256.0f);
    EXPECT_EQ(counted.eventcount, 9);
    EXPECT_EQ(counted.nTimeDelta, 5);
    EXPECT_EQ(counted.twist, 0x0102);

    // Lengths 15, 17 and 20 still read as the 13-byte form; reserved bytes and both checksums stay
    // zero, since only the 16-byte form fills them.
    for (std::size_t size : {15u, 17u, 20u}) {
        Bytes longer = dotEvent13();
        longer.resize(size, 0x77);
        const Dot read = Dot::readEvent(longer, "", 256.0f);
        EXPECT_TRUE(read.isValid) << size;
        EXPECT_EQ(read.nTimeDelta, 5) << size;
        EXPECT_EQ(read.reserved, (std::array<std::uint8_t, 2>{0, 0})) << size;
        EXPECT_EQ(read.nCheckSum, 0) << size;
        EXPECT_EQ(read.CalCheckSum, 0) << size;
    }

    // Twelve bytes are too short: the dot is invalid with tilts 90 and type Move, and the given
    // MAC is not copied.
    const Dot shortDot = Dot::readEvent(Bytes(12, 0x01), "a1b2c3d4e5f6", 256.0f);
    EXPECT_FALSE(shortDot.isValid);
    EXPECT_EQ(shortDot.xtilt, 90);
    EXPECT_EQ(shortDot.ytilt, 90);
    EXPECT_EQ(shortDot.dotType, DotType::Move);
    EXPECT_EQ(shortDot.macAddress, "");
}

TEST(DotEvent, SixteenByteFormKeepsThePensChecksumBesideTheComputedOne)
{
    // Fifteen bytes cannot sum to 0x1234; 0x0E34 has the same low byte.
    Bytes payload(16, 0xFF);
    // The first 15 bytes sum to 14 × 0xFF + 0x42 = 3570 + 66 = 3636, which is 0x0E34.
    payload[14] = 0x42;
    payload[15] = 0x99;
    ASSERT_EQ(byteSum(ByteSpan(payload).first(15)), 0x0E34u);

    // The computed checksum keeps only the low byte 0x34, the pen's byte 15 is kept as 0x99, and
    // bytes 13 and 14 become the reserved pair.
    const Dot dot = Dot::readEvent(payload, "", 256.0f);
    EXPECT_EQ(dot.CalCheckSum, 0x34);
    EXPECT_EQ(dot.nCheckSum, 0x99);
    EXPECT_EQ(dot.reserved, (std::array<std::uint8_t, 2>{0xFF, 0x42}));
}

TEST(DotEvent, HundredthsByteIsNotLimitedToNinetyNine)
{
    // 10 plus 200 hundredths is 12.0; the hundredths byte is not clamped.
    EXPECT_EQ(coordinate(10, 200), 12.0f);
    EXPECT_FLOAT_EQ(coordinate(0, 255), 2.55f);
}

TEST(PageInfoRecord, ReadsTheAddressWithAndWithoutTheEventCounter)
{
    // Thirteen bytes: counter 7, owner 24-bit 0x030201, section 4, note 5 and page 6 as 32-bit.
    const PageInfo counted = PageInfo::read(Bytes{0x07, 0x01, 0x02, 0x03, 0x04, 0x05, 0x00, 0x00, 0x00, 0x06, 0x00, 0x00, 0x00});
    EXPECT_TRUE(counted.isValid);
    EXPECT_EQ(counted.eventcount, 7);
    EXPECT_EQ(counted.owner, 0x030201);
    EXPECT_EQ(counted.section, 4);
    EXPECT_EQ(counted.note, 5);
    EXPECT_EQ(counted.page, 6);
    EXPECT_EQ(counted.time, 0);

    // Twelve bytes have no counter byte, so the counter reads 0.
    const PageInfo plain = PageInfo::read(Bytes{0x1B, 0x00, 0x00, 0x03, 0x62, 0x02, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00});
    EXPECT_EQ(plain.owner, 27);
    EXPECT_EQ(plain.section, 3);
    EXPECT_EQ(plain.note, 610);
    EXPECT_EQ(plain.page, 1);
    EXPECT_EQ(plain.eventcount, 0);
}

TEST(PenEvents, UpDownDownAndUpReadTheirFields)
{
    // Unknown first byte 0x07 reads as Down; time 0x2710 is 10000; colour bytes 00 00 FF FF are
    // read little-endian as ARGB 0xFFFF0000, full red.
    Bytes upDown{0x07, 0x10, 0x27, 0, 0, 0, 0, 0, 0, 0x01, 0x00, 0x00, 0xFF, 0xFF};
    const PenUpDown unknown = PenUpDown::read(upDown);
    EXPECT_EQ(unknown.upDown, DotType::Down); // unknown up/down byte
    EXPECT_EQ(unknown.time, 10000);
    EXPECT_EQ(unknown.penTipType, PenTipType::Eraser);
    EXPECT_EQ(unknown.penColor, (PenColor{1, 0, 0, 1}));
    upDown[0] = 1;
    EXPECT_EQ(PenUpDown::read(upDown).upDown, DotType::Up);

    // Tip byte 0x05 reads as Normal; colour 0xFF000000 is opaque black.
    const PenDown down = PenDown::read(Bytes{0x03, 0x10, 0x27, 0, 0, 0, 0, 0, 0, 0x05, 0, 0, 0, 0xFF});
    EXPECT_TRUE(down.isValid);
    EXPECT_EQ(down.eventcount, 3);
    EXPECT_EQ(down.penTipType, PenTipType::Normal);
    EXPECT_EQ(down.penColor, (PenColor{0, 0, 0, 1}));

    // After the counter and 64-bit time, five 16-bit counts: dot count first, send count last.
    const PenUp up = PenUp::read(Bytes{0x04, 0x20, 0, 0, 0, 0, 0, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0});
    EXPECT_TRUE(up.isValid);
    EXPECT_EQ(up.time, 0x20);
    EXPECT_EQ(up.dotcount, 1);
    EXPECT_EQ(up.sendcount, 5);
}

TEST(PenEvents, CompactAndHoverDotsBecomePositionOnlyDots)
{
    // DotStruct2 has 16-bit whole parts, DotStruct3 one byte each; both take a hundredths byte for
    // x and y.
    const DotStruct2 two = DotStruct2::read(Bytes{0x04, 0x0A, 0x00, 0x14, 0x00, 50, 25});
    EXPECT_EQ(two.x, 10.5f);
    EXPECT_EQ(two.y, 20.25f);
    const DotStruct3 three = DotStruct3::read(Bytes{0x04, 10, 20, 50, 25});
    EXPECT_EQ(three.x, 10.5f);
    EXPECT_EQ(three.macAddress, "");
    // A converted position-only dot is never valid and takes default tilt 90 and type Move.
    const Dot dot = DotStruct2{true, 4, 1.0f, 2.0f, "abc"}.toDot();
    EXPECT_FALSE(dot.isValid);
    EXPECT_EQ(dot.macAddress, "abc");
    EXPECT_EQ(dot.nTimeDelta, 4);
    EXPECT_EQ(dot.xtilt, 90);
    EXPECT_EQ(dot.dotType, DotType::Move);
    const DotHover hover = DotHover::read(Bytes{0x02, 0x0A, 0x00, 0x14, 0x00, 0, 0});
    EXPECT_EQ(hover.toDot().y, 20.0f);
    EXPECT_EQ(hover.toDot().macAddress, "");
}

TEST(PenEvents, DotErrorChoosesItsLayoutByLength)
{
    // The nine-byte form has no counter, class type or error count; they read as 0, 0xFF and 0.
    const DotError nine = DotError::read(Bytes{1, 2, 0, 3, 4, 5, 6, 0, 7});
    EXPECT_TRUE(nine.isValid);
    EXPECT_EQ(nine.time, 1);
    EXPECT_EQ(nine.force, 2);
    EXPECT_EQ(nine.code, 7);
    EXPECT_EQ(nine.classtype, 0xFF);
    EXPECT_EQ(nine.errorCount, 0);
    EXPECT_EQ(nine.eventcount, 0);

    // Twelve bytes add a leading counter and two trailing bytes for class type and error count
    // around the nine-byte layout.
    const DotError twelve = DotError::read(Bytes{9, 1, 2, 0, 3, 4, 5, 6, 0, 7, 8, 10});
    EXPECT_EQ(twelve.eventcount, 9);
    EXPECT_EQ(twelve.time, 1);
    EXPECT_EQ(twelve.labelcount, 6);
    EXPECT_EQ(twelve.code, 7);
    EXPECT_EQ(twelve.classtype, 8);
    EXPECT_EQ(twelve.errorCount, 10);
}

TEST(PenEvents, UnknownPowerOffReasonReadsAsNone)
{
    // 2 reads as Update; 8, 9 and 12 all read as None.
    EXPECT_EQ(powerOffReasonFromByte(2), PenPowerOffReason::Update);
    EXPECT_EQ(powerOffReasonFromByte(8), PenPowerOffReason::None);
    EXPECT_EQ(powerOffReasonFromByte(9), PenPowerOffReason::None);
    EXPECT_EQ(powerOffReasonFromByte(12), PenPowerOffReason::None);
}
