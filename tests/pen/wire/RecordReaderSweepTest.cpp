// Every record reader over every cut of a valid payload: below its minimum the record is not valid
// and holds its defaults; the cut bytes live in their own allocation so a read past them is caught.
#include "pen/wire/AnswerRecords.h"
#include "pen/wire/Dot.h"
#include "pen/wire/LiveRecords.h"
#include "pen/wire/ProfileStruct.h"

#include <gtest/gtest.h>

#include <functional>

using namespace quorvel::pen;

namespace {

// Reads every prefix of valid, from empty up to max(minimum + 2, valid.size()) bytes. Each length
// below minimum must give an invalid record equal to a default Record, and each length at or above
// it a valid one. Record needs an isValid field and operator==, and valid must hold at least
// minimum bytes or the sweep stops at the assert. Example: minimum 13 with 16 valid bytes sweeps
// lengths 0 to 16, so 0 to 12 must be defaults and 13 to 16 valid.
template <typename Record, typename Read>
void sweep(const char* name, std::size_t minimum, const Bytes& valid, Read read)
{
    ASSERT_GE(valid.size(), minimum) << name;
    // The +2 runs the sweep past the minimum even when valid is exactly minimum bytes long, as for
    // the counted lists below, so a few trailing bytes after a complete record must not make it
    // invalid.
    const std::size_t last = std::max(minimum + 2, valid.size());
    for (std::size_t length = 0; length <= last; ++length) {
        // A fresh vector for each length, sized exactly to the cut; lengths beyond valid are
        // padded with zero bytes rather than read from valid.
        Bytes cut(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(std::min(length, valid.size())));
        cut.resize(length, 0);
        const Record record = read(ByteSpan(cut));
        if (length < minimum) {
            EXPECT_FALSE(record.isValid) << name << " at " << length;
            // Equality with Record{} means a short read leaves every field at its default, not
            // only the flag.
            EXPECT_TRUE(record == Record{}) << name << " at " << length;
        } else {
            EXPECT_TRUE(record.isValid) << name << " at " << length;
        }
    }
}

Bytes filled(std::size_t size, std::uint8_t byte = 0x01) { return Bytes(size, byte); }

void append(Bytes& bytes, std::initializer_list<std::uint8_t> more)
{
    for (std::uint8_t byte : more)
        bytes.push_back(byte);
}

} // namespace

TEST(RecordReaderSweep, LiveRecordsBelowTheirMinimumAreInvalidDefaults)
{
    // readEvent takes two more arguments than the other readers, so it is wrapped to fit the
    // one-span call that sweep makes.
    auto readDot = [](ByteSpan bytes) { return Dot::readEvent(bytes, "a1b2c3d4e5f6", 256.0f); };
    sweep<Dot>("Dot event", 13, filled(16), readDot);
    sweep<Dot>("Dot blob 16", 16, filled(18), [](ByteSpan bytes) { return Dot::fromBlob16(bytes); });
    sweep<Dot>("Dot blob 17", 17, filled(19), [](ByteSpan bytes) { return Dot::fromBlob17(bytes); });
    sweep<PageInfo>("PageInfo", 12, filled(14), PageInfo::read);
    sweep<PenUpDown>("PenUpDown", 14, filled(16), PenUpDown::read);
    sweep<PenDown>("PenDown", 14, filled(16), PenDown::read);
    sweep<PenUp>("PenUp", 19, filled(21), PenUp::read);
    sweep<DotStruct2>("DotStruct2", 7, filled(9), DotStruct2::read);
    sweep<DotStruct3>("DotStruct3", 5, filled(7), DotStruct3::read);
    sweep<DotHover>("DotHover", 7, filled(9), DotHover::read);
    sweep<DotError>("DotError", 9, filled(14), DotError::read);
}

TEST(RecordReaderSweep, AnswerRecordsBelowTheirMinimumAreInvalidDefaults)
{
    sweep<PenVersionInfo>("PenVersionInfo", 64, filled(66, 0x41), PenVersionInfo::read);
    sweep<PenSettingStruct>("PenSettingStruct", 64, filled(66, 0x41), PenSettingStruct::read);
    sweep<PenPasswordStruct>("PenPasswordStruct", 3, filled(5), PenPasswordStruct::read);
    sweep<PenPasswordChangeStruct>("PenPasswordChangeStruct", 2, filled(4), PenPasswordChangeStruct::read);
    sweep<OfflineInfo>("OfflineInfo", 9, filled(11), OfflineInfo::read);
    sweep<FirmwareUpdateFirst>("FirmwareUpdateFirst", 1, filled(3), FirmwareUpdateFirst::read);
    sweep<FirmwareChunkRequest>("FirmwareChunkRequest", 5, filled(7), FirmwareChunkRequest::read);
    // With every byte zero, the count read from the payload is zero, so the list is complete after
    // its fixed header: 2 bytes for notes, 10 for pages.
    sweep<OfflineNoteList>("OfflineNoteList, no notes", 2, filled(4, 0x00), OfflineNoteList::read);
    sweep<OfflinePageList>("OfflinePageList, no pages", 10, filled(12, 0x00), OfflinePageList::read);

    Bytes notDefined(11, 0x41);
    // The byte at offset 8 chooses the layout: with 0x99 the record is complete at 9 bytes, and
    // with 0x01 (the create case below) it needs a tenth.
    notDefined[8] = 0x99;
    sweep<ProfileStruct>("ProfileStruct", 9, notDefined, ProfileStruct::read);
    Bytes create(12, 0x41);
    create[8] = 0x01;
    sweep<ProfileStruct>("ProfileStruct create", 10, create, ProfileStruct::read);
}

// Counts read from the payload set the real minimum: a list cut anywhere before its end is refused.
TEST(RecordReaderSweep, ListsCutBeforeTheirCountedEntriesAreInvalidDefaults)
{
    // A count of 3, low byte first, then three 8-byte entries: 2 + 3 * 8 = 26 bytes, all of which
    // are needed.
    Bytes notes{0x03, 0x00};
    for (int i = 0; i < 3; ++i)
        append(notes, {0x1B, 0x00, 0x00, 0x03, static_cast<std::uint8_t>(i), 0, 0, 0});
    sweep<OfflineNoteList>("OfflineNoteList, three notes", notes.size(), notes, OfflineNoteList::read);

    // A 10-byte header whose last two bytes count 3 pages, then three 4-byte entries: 22 bytes.
    Bytes pages{0x1B, 0x00, 0x00, 0x03, 0x62, 0x02, 0x00, 0x00, 0x03, 0x00};
    for (int i = 0; i < 3; ++i)
        append(pages, {static_cast<std::uint8_t>(i), 0, 0, 0});
    sweep<OfflinePageList>("OfflinePageList, three pages", pages.size(), pages, OfflinePageList::read);

    // 8 bytes, the layout byte 0x11, a count of 2 and two 17-byte entries: 10 + 34 = 44 bytes.
    Bytes keyWrite(8, 0x41);
    keyWrite.push_back(0x11);
    keyWrite.push_back(2);
    keyWrite.resize(keyWrite.size() + 2 * 17, 0x42);
    sweep<ProfileStruct>("ProfileStruct key write", keyWrite.size(), keyWrite, ProfileStruct::read);

    // Like the key write, but with layout byte 0x12 and entries of 17 bytes plus 4 more: 10 + 2 *
    // 21 = 52 bytes.
    Bytes keyRead(8, 0x41);
    keyRead.push_back(0x12);
    keyRead.push_back(2);
    for (int i = 0; i < 2; ++i) {
        keyRead.resize(keyRead.size() + 17, static_cast<std::uint8_t>(0x43 + i));
        append(keyRead, {0x02, 0x00, 0x01, 0x02});
    }
    sweep<ProfileStruct>("ProfileStruct key read", keyRead.size(), keyRead, ProfileStruct::read);
}
