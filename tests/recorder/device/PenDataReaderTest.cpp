/*
 * Tests the reader of the pen's offline stroke and dot files, which PenDataWriter builds byte by
 * byte from a header and record fields. Each file is a 32-byte header followed by 32-byte stroke
 * records or 16-byte dot records. readPenData reports an outcome, a key made of section, owner,
 * note and MAC, and the records it read. The tests cover how fields become texts, the header and
 * record checksums, size limits when reading from disk, and dotsOf, which picks a stroke's dots
 * out of a dot file.
 */
#include "recorder/device/PenDataReader.h"
#include "recorder/device/PenDataWriter.h"

#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;
using namespace quorvel::recorder;
using Bytes = std::vector<std::uint8_t>;

namespace {
// This header is shared by most tests: the owner bytes {27, 0, 0} read as 27, and the MAC prints
// as 1234ab000aff.
const PenDataHeader note7{.section = 3, .owner = {27, 0, 0}, .note = 7, .mac = {0x12, 0x34, 0xAB, 0x00, 0x0A, 0xFF}};

// One stroke record on page 12. Its dot offset is a byte offset into the dot file, and 32 is where
// the first dot starts.
StrokeRecordFields stroke(std::int64_t downTime, std::uint32_t dotOffset = 32, std::uint16_t dotCount = 1)
{
    return {.downTime = downTime, .writingTime = 250, .page = 12, .penTipColor = 0xFFFF0000,
            .dotOffset = dotOffset, .dotCount = dotCount};
}

std::vector<StrokeRecordFields> strokes(std::size_t count)
{
    std::vector<StrokeRecordFields> records;
    for (std::size_t k = 0; k < count; ++k)
        records.push_back(stroke(1000 + static_cast<std::int64_t>(k)));
    return records;
}

std::vector<DotRecordFields> dots(std::size_t count)
{
    return std::vector<DotRecordFields>(count, DotRecordFields{.timeDelta = 5, .xWhole = 10, .yWhole = 20});
}
} // namespace

TEST(PenDataReader, ReadsTheStrokeFileFieldsAndTexts)
{
    // trailingBytes(5) appends five bytes that make no whole record, and the reader still reads
    // the three strokes.
    const Bytes file = PenDataWriter(note7).trailingBytes(5).strokeFile(strokes(3));
    ASSERT_EQ(file.size(), 32u + 32 * 3 + 5);
    const PenDataRead read = readPenData(file);
    ASSERT_EQ(read.outcome, PenDataOutcome::Stroke);
    // The key is section_owner_note_mac, with the MAC in lowercase hex and no separators.
    EXPECT_EQ(read.key, "3_27_7_1234ab000aff");
    ASSERT_EQ(read.strokes.size(), 3u);
    const OfflineStrokeData& first = read.strokes[0];
    // The note info adds the stroke's page, 12, and the id then adds the MAC.
    EXPECT_EQ(first.noteInfo, "3_27_7_12");
    EXPECT_EQ(first.id, "3_27_7_12_1234ab000aff");
    EXPECT_EQ(first.mac, "1234ab000aff");
    EXPECT_EQ(first.downTime, "1000");
    EXPECT_EQ(first.writingTime, "250");
    // upTime is downTime plus writingTime, so 1000 + 250 gives 1250.
    EXPECT_EQ(first.upTime, "1250");
    EXPECT_EQ(first.penTipColor, 0xFFFF0000u);
    // Byte offset 32 is the first dot, so its index is 0.
    EXPECT_EQ(first.dotOffset, 0);
    EXPECT_EQ(first.dotCount, 1);
}

TEST(PenDataReader, OwnerBytesFormOneLittleEndianNumberLikeLivePageAddresses)
{
    PenDataHeader header = note7;
    header.owner = {0x01, 0x02, 0x03};
    const PenDataRead read = readPenData(PenDataWriter(header).strokeFile(strokes(1)));
    // The bytes 01 02 03, read little-endian, give 0x030201, which is 197121.
    EXPECT_EQ(read.key, "3_197121_7_1234ab000aff");
    ASSERT_EQ(read.strokes.size(), 1u);
    EXPECT_EQ(read.strokes[0].noteInfo, "3_197121_7_12");
}

TEST(PenDataReader, DotOffsetsBecomeIndicesTruncatedTowardZero)
{
    const std::vector<StrokeRecordFields> records{stroke(1, 32), stroke(2, 48), stroke(3, 40), stroke(4, 16), stroke(5, 0)};
    const PenDataRead read = readPenData(PenDataWriter(note7).strokeFile(records));
    ASSERT_EQ(read.strokes.size(), records.size());
    // Each index is (byteOffset - 32) / 16, truncated toward zero. So 48 gives 1, 40 gives 0.5 and
    // then 0, 16 gives -1, and 0 gives -2.
    const int expected[] = {0, 1, 0, -1, -2};
    for (std::size_t k = 0; k < records.size(); ++k)
        EXPECT_EQ(read.strokes[k].dotOffset, expected[k]) << "byte offset " << records[k].dotOffset;
}

TEST(PenDataReader, UpTimeIsTheRoundedSumOfItsTexts)
{
    // Both texts are parsed as numbers and added, and the sum is rounded half to even before it is
    // printed.
    EXPECT_EQ(OfflineStrokeData("n", "m", "1000", "250", 0, 0, 0).upTime, "1250");
    EXPECT_EQ(OfflineStrokeData("n", "m", "1718000000000", "0", 0, 0, 0).upTime, "1718000000000");
    EXPECT_EQ(OfflineStrokeData("n", "m", "0.5", "0", 0, 0, 0).upTime, "0");    // a half goes to even
    EXPECT_EQ(OfflineStrokeData("n", "m", "1.5", "0", 0, 0, 0).upTime, "2");
    EXPECT_EQ(OfflineStrokeData("n", "m", "soon", "250", 0, 0, 0).upTime, "250");  // no number counts as 0
    EXPECT_EQ(OfflineStrokeData("n", "m", "-5", "2", 0, 0, 0).upTime, "-3");
}

TEST(PenDataReader, ReadsTheDotFileFields)
{
    const std::vector<DotRecordFields> records{
        {.timeDelta = 9, .xWhole = 10, .yWhole = 1234, .xHundredths = 150, .yHundredths = 56, .xtilt = 40, .ytilt = 50,
         .twist = 65535},
        {.timeDelta = 0, .xWhole = 0, .yWhole = 0},
    };
    const PenDataRead read = readPenData(PenDataWriter(note7).filler(0xEE).dotFile(records));
    ASSERT_EQ(read.outcome, PenDataOutcome::Dot);
    EXPECT_EQ(read.key, "3_27_7_1234ab000aff");
    EXPECT_EQ(read.dotFile.id, read.key);
    EXPECT_EQ(read.dotFile.noteInfo, "3_27_7");
    EXPECT_EQ(read.dotFile.mac, "1234ab000aff");
    ASSERT_EQ(read.dotFile.dots.size(), 2u);
    const OfflineDotData& dot = read.dotFile.dots[0];
    EXPECT_EQ(dot.offlineDotTimeDelta, 9);
    // Force is not one of the record fields, and it reads as 1.
    EXPECT_EQ(dot.force, 1.0f);
    // x is xWhole + xHundredths / 100, so 10 + 150 / 100 gives 11.5.
    EXPECT_EQ(dot.x, 11.5f);  // hundredths above 99 count as they are
    EXPECT_EQ(dot.y, 1234.56f);
    EXPECT_EQ(dot.xtilt, 40);
    EXPECT_EQ(dot.ytilt, 50);
    EXPECT_EQ(dot.twist, 65535.0f);
}

// Every hundredths byte, against the coordinate's own definition, on a whole part where single precision
// rounds the sum.
TEST(PenDataReader, EveryHundredthsByteReadsAsTheCoordinateItNames)
{
    std::vector<DotRecordFields> records;
    for (int hundredths = 0; hundredths < 256; ++hundredths)
        records.push_back({.xWhole = 60001, .yWhole = 7, .xHundredths = static_cast<std::uint8_t>(hundredths),
                           .yHundredths = static_cast<std::uint8_t>(255 - hundredths)});
    const PenDataRead read = readPenData(PenDataWriter(note7).dotFile(records));
    ASSERT_EQ(read.dotFile.dots.size(), records.size());
    for (std::size_t k = 0; k < records.size(); ++k) {
        // Exact equality is required, so the reader must build each coordinate just as
        // dotCoordinate does; a formula that rounds differently would fail at this whole part.
        EXPECT_EQ(read.dotFile.dots[k].x, dotCoordinate(60001, records[k].xHundredths)) << k;
        EXPECT_EQ(read.dotFile.dots[k].y, dotCoordinate(7, records[k].yHundredths)) << k;
    }
}

TEST(PenDataReader, ComparesOnlyTheLowByteOfTheHeaderSum)
{
    // 'T' (84) + note 255 + section 80 = 0x1A3.
    const PenDataHeader header{.section = 80, .owner = {0, 0, 0}, .note = 255, .mac = {}};
    Bytes file = PenDataWriter(header).strokeFile(strokes(1));
    ASSERT_EQ(file[31], 0xA3);
    EXPECT_EQ(readPenData(file).outcome, PenDataOutcome::Stroke);
    // One more than the low byte of the sum makes the header count as forged.
    file[31] = 0xA4;
    EXPECT_EQ(readPenData(file).outcome, PenDataOutcome::HeaderForged);
}

TEST(PenDataReader, RefusesShortAndSpoiledFiles)
{
    struct Case {
        const char* name;
        Bytes file;
        PenDataOutcome outcome;
        std::size_t records = 0;
    };
    const PenDataWriter writer(note7);
    // A stroke file needs the header and at least one record, which is 64 bytes; a dot file needs
    // 48 bytes. A partial record at the end is ignored rather than refused.
    const Case cases[] = {
        {"stroke file of 63 bytes", PenDataWriter(note7).truncateTo(63).strokeFile(strokes(1)), PenDataOutcome::TooShort},
        {"stroke file of 64 bytes", writer.strokeFile(strokes(1)), PenDataOutcome::Stroke, 1},
        {"stroke header alone", writer.strokeFile({}), PenDataOutcome::TooShort},
        {"dot file of 47 bytes", PenDataWriter(note7).truncateTo(47).dotFile(dots(1)), PenDataOutcome::TooShort},
        {"dot file of 48 bytes", writer.dotFile(dots(1)), PenDataOutcome::Dot, 1},
        {"dot file with half a record more", PenDataWriter(note7).trailingBytes(15).dotFile(dots(2)), PenDataOutcome::Dot, 2},
        {"stroke header forged", PenDataWriter(note7).badHeaderChecksum().strokeFile(strokes(2)), PenDataOutcome::HeaderForged},
        {"dot header forged", PenDataWriter(note7).badHeaderChecksum().dotFile(dots(2)), PenDataOutcome::HeaderForged},
        {"third stroke forged", PenDataWriter(note7).badRecordChecksum(2).strokeFile(strokes(4)), PenDataOutcome::RecordForged},
        {"third dot forged", PenDataWriter(note7).badRecordChecksum(2).dotFile(dots(4)), PenDataOutcome::RecordForged},
        {"another kind", PenDataWriter(note7).kindByte('R').strokeFile(strokes(1)), PenDataOutcome::OtherKind},
        {"empty", {}, PenDataOutcome::OtherKind},
    };
    for (const Case& c : cases) {
        const PenDataRead read = readPenData(c.file);
        EXPECT_EQ(read.outcome, c.outcome) << c.name;
        // Forged, too-short and other-kind files yield no records at all, not even those read
        // before the fault.
        EXPECT_EQ(read.strokes.size() + read.dotFile.dots.size(), c.records) << c.name;
        if (c.outcome == PenDataOutcome::RecordForged) {
            EXPECT_EQ(read.forgedRecord, 2u) << c.name;
        }
    }
}

TEST(PenDataReader, ReadsFilesOnlyAsFarAsTheirKindAndSizeAllow)
{
    const quorvel::store::test::TempDir temp;
    const fs::path& folder = temp.path();
    const auto write = [&](const char* name, const Bytes& bytes, std::uintmax_t size = 0) {
        const fs::path path = folder / name;
        quorvel::store::test::writeFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        if (size)
            fs::resize_file(path, size);  // sparse: takes no room on disk
        return path;
    };
    const std::uintmax_t gibibyte = std::uintmax_t{1} << 30;
    EXPECT_EQ(readPenDataFile(write("stroke", PenDataWriter(note7).strokeFile(strokes(2)))).strokes.size(), 2u);
    // A stroke kind byte in a gibibyte file is refused by its size, while a file of another kind
    // is refused by its first byte whatever its size.
    EXPECT_EQ(readPenDataFile(write("huge-stroke", {'T'}, gibibyte)).outcome, PenDataOutcome::TooLarge);
    EXPECT_EQ(readPenDataFile(write("huge-other", {'R'}, gibibyte)).outcome, PenDataOutcome::OtherKind);
    EXPECT_EQ(readPenDataFile(write("empty", {})).outcome, PenDataOutcome::OtherKind);
    // A missing path and a folder both read as Unreadable.
    EXPECT_EQ(readPenDataFile(folder / "missing").outcome, PenDataOutcome::Unreadable);
    EXPECT_EQ(readPenDataFile(folder).outcome, PenDataOutcome::Unreadable);
}

TEST(PenDataReader, DotsOfAStrokeAreClippedToItsDotFile)
{
    OfflineDotFile file;
    for (int k = 0; k < 10; ++k)
        file.dots.push_back({.offlineDotTimeDelta = static_cast<std::uint8_t>(k)});
    struct Case {
        int offset;
        int count;
        const OfflineDotFile* file;
        std::vector<int> expected;
    };
    // The window is clipped to the dot file. Offset -1 with count 5 keeps indices 0 to 3, and
    // offset 8 with count 5 keeps 8 and 9. A start at or past the end, a zero count, a null file,
    // or a window wholly below 0 gives nothing.
    const Case cases[] = {
        {0, 4, &file, {0, 1, 2, 3}}, {-1, 5, &file, {0, 1, 2, 3}}, {8, 5, &file, {8, 9}}, {10, 1, &file, {}},
        {3, 0, &file, {}},           {0, 4, nullptr, {}},          {-20, 5, &file, {}},   {2, 65535, &file, {2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        std::vector<int> got;
        for (const OfflineDotData& dot : dotsOf(OfflineStrokeData("n", "m", "0", "0", 0, c.offset, c.count), c.file))
            got.push_back(dot.offlineDotTimeDelta);
        EXPECT_EQ(got, c.expected) << "offset " << c.offset << " count " << c.count;
    }
}
