/*
 * Checks the byte layouts that the request builders produce against fixed expected packets. Every
 * packet starts with a command byte and a 16-bit little-endian payload length, so a 45-byte packet
 * carries 0x2A (42) after the command, and a 19-byte one 0x10 (16). One response-form
 * acknowledgement puts an error byte before its length. The last test checks that each list-taking
 * builder returns an empty optional one entry past its limit instead of cutting the list.
 */
#include "pen/parser/PenRequests.h"

#include <gtest/gtest.h>

using namespace quorvel::pen;
using namespace quorvel::pen::requests;

TEST(PenRequests, VersionRequestCarriesTheProgramVersionInAFortyFiveBytePacket)
{
    // Layout traced here: 3 header bytes, 16 zero bytes, 2 fixed bytes, the version text in a
    // 16-byte zero-padded field from offset 21, then an 8-byte field from offset 37.
    const Bytes packet = versionInfo("1.2.3");
    ASSERT_EQ(packet.size(), 45u);
    EXPECT_EQ(Bytes(packet.begin(), packet.begin() + 3), (Bytes{0x01, 0x2A, 0x00}));
    EXPECT_EQ(Bytes(packet.begin() + 3, packet.begin() + 19), Bytes(16, 0));
    EXPECT_EQ(Bytes(packet.begin() + 19, packet.begin() + 21), (Bytes{0x11, 0x12}));
    // The bytes of "1.2.3", padded with zeros to the 16-byte field width.
    Bytes version{0x31, 0x2E, 0x32, 0x2E, 0x33};
    version.resize(16, 0);
    EXPECT_EQ(Bytes(packet.begin() + 21, packet.begin() + 37), version);
    EXPECT_EQ(Bytes(packet.begin() + 37, packet.end()), (Bytes{0x32, 0x2E, 0x31, 0x38, 0, 0, 0, 0}));
    // An empty version string still gives the full packet, with the version field left all zeros.
    const Bytes noVersion = versionInfo("");
    EXPECT_EQ(Bytes(noVersion.begin() + 21, noVersion.begin() + 37), Bytes(16, 0));
}

TEST(PenRequests, PasswordRequestsUseSixteenByteFields)
{
    // 0x10 is the 16-byte password field; "1234" fills four bytes and the other twelve stay zero.
    Bytes compare{0x02, 0x10, 0x00, '1', '2', '3', '4'};
    compare.resize(19, 0);
    EXPECT_EQ(comparePassword("1234"), compare);
    // Seventeen characters are cut to the first sixteen, so the packet stays 19 bytes.
    const Bytes longPassword = comparePassword("ABCDEFGHIJKLMNOPQ");
    EXPECT_EQ(longPassword.size(), 19u);
    EXPECT_EQ(std::string(longPassword.begin() + 3, longPassword.end()), "ABCDEFGHIJKLMNOP");

    // 0x21 (33) is one flag byte plus two 16-byte password fields; with the flag 0 and an empty
    // new password, the second field is all zeros.
    Bytes off{0x03, 0x21, 0x00, 0x00, '9', '4', '7', '1'};
    off.resize(36, 0);
    EXPECT_EQ(changePassword(0, "9471", ""), off);
    const Bytes change = changePassword(1, "9471", "0000");
    EXPECT_EQ(change.size(), 36u);
    // The flag passed in lands at offset 3, and the new password's field starts at offset 20 (3 +
    // 1 + 16).
    EXPECT_EQ(change[3], 1);
    EXPECT_EQ(change[20], '0');
}

TEST(PenRequests, SettingChangesMatchTheirGoldenBytes)
{
    struct Case {
        const char* name;
        Bytes packet;
        Bytes expected;
    };
    // In the time case the first payload byte is the setup type and the 64-bit value follows least
    // significant byte first; auto power-off writes 20 as 0x14 0x00; OnOff::Ignore is sent as
    // 0x09.
    const std::vector<Case> cases = {
        {"settings", penSettingInfo(), {0x04, 0x00, 0x00}},
        {"time", setPenTime(0x0102030405060708), {0x05, 0x09, 0x00, 0x01, 0x08, 0x07, 0x06, 0x05, 0x04, 0x03, 0x02, 0x01}},
        {"auto power-off", setPenAutoPowerOffTime(20), {0x05, 0x03, 0x00, 0x02, 0x14, 0x00}},
        {"cap off ignore", setPenOnOff(PenSetupType::PenCapOff, OnOff::Ignore), {0x05, 0x02, 0x00, 0x03, 0x09}},
        {"auto power-on", setPenOnOff(PenSetupType::AutoPowerOn, OnOff::On), {0x05, 0x02, 0x00, 0x04, 0x01}},
        {"beep", setPenOnOff(PenSetupType::BeepOnOff, OnOff::Off), {0x05, 0x02, 0x00, 0x05, 0x00}},
        {"hover", setPenOnOff(PenSetupType::HoverOnOff, OnOff::On), {0x05, 0x02, 0x00, 0x06, 0x01}},
        {"offline save", setPenOnOff(PenSetupType::OfflineSave, OnOff::On), {0x05, 0x02, 0x00, 0x07, 0x01}},
        {"LED black", setPenLEDColor(LEDColor::BLACK), {0x05, 0x06, 0x00, 0x08, 0x00, 0x00, 0x00, 0x00, 0xFF}},
        {"LED violet", setPenLEDColor(LEDColor::VIOLET), {0x05, 0x06, 0x00, 0x08, 0x00, 0xCD, 0x3F, 0x9C, 0xFF}},
        {"FSR step", setPenSensitivityStep(PenSetupType::FSRStep, PenSettingStruct::Sensitive::Max), {0x05, 0x02, 0x00, 0x09, 0x00}},
        {"FSC step", setPenSensitivityStep(PenSetupType::FSCStep, PenSettingStruct::Sensitive::LV4), {0x05, 0x02, 0x00, 0x0D, 0x04}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.packet, c.expected) << c.name;
}

TEST(PenRequests, NoteAndStoredDataRequestsMatchTheirGoldenBytes)
{
    struct Case {
        const char* name;
        Bytes packet;
        Bytes expected;
    };
    // A note entry is 8 bytes: the owner as 24-bit little-endian (27 gives 1B 00 00), the section
    // byte (3), then the note as 32-bit (610 gives 62 02 00 00), or FF FF FF FF when no note is
    // given. The data request's length rises from 0x0E to 0x16 because each listed page adds 4
    // bytes after a page count of 2; a count of 0 asks for every page. The acknowledgement uses
    // the response form, so the error code sits before the length and 0x0102 is written as 02 01.
    const std::vector<Case> cases = {
        {"all notes", usingAllNote(), {0x11, 0x02, 0x00, 0xFF, 0xFF}},
        {"one section and owner", *usingNote({{3, 27, std::nullopt}}),
         {0x11, 0x0A, 0x00, 0x01, 0x00, 0x1B, 0x00, 0x00, 0x03, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"one note", *usingNote({{3, 27, 610}}),
         {0x11, 0x0A, 0x00, 0x01, 0x00, 0x1B, 0x00, 0x00, 0x03, 0x62, 0x02, 0x00, 0x00}},
        {"note list", offlineNoteList(), {0x21, 0x04, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {"page list", offlinePageList(3, 27, 610), {0x22, 0x08, 0x00, 0x1B, 0x00, 0x00, 0x03, 0x62, 0x02, 0x00, 0x00}},
        {"data, every page", *offlineData(3, 27, 610, std::nullopt),
         {0x23, 0x0E, 0x00, 0x01, 0x01, 0x1B, 0x00, 0x00, 0x03, 0x62, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
        {"data, two pages", *offlineData(3, 27, 610, std::vector<std::uint32_t>{1, 2}),
         {0x23, 0x16, 0x00, 0x01, 0x01, 0x1B, 0x00, 0x00, 0x03, 0x62, 0x02, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00,
          0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00}},
        {"acknowledgement", offlineDataAck(5, ErrorCode::Success, OfflineAckTransOP::Continue),
         {0xA4, 0x00, 0x03, 0x00, 0x05, 0x00, 0x01}},
        {"failed, stop", offlineDataAck(0x0102, ErrorCode::Fail, OfflineAckTransOP::Stop),
         {0xA4, 0x01, 0x03, 0x00, 0x02, 0x01, 0x00}},
        {"delete nothing", *deleteOfflineData(3, 27, {}), {0x25, 0x05, 0x00, 0x1B, 0x00, 0x00, 0x03, 0x00}},
        {"delete one", *deleteOfflineData(3, 27, {610}),
         {0x25, 0x09, 0x00, 0x1B, 0x00, 0x00, 0x03, 0x01, 0x62, 0x02, 0x00, 0x00}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.packet, c.expected) << c.name;
}

TEST(PenRequests, ListsPastTheirLimitAreRefusedNotCut)
{
    // Exactly at each limit the request is built; one more entry gives no packet at all, and the
    // note packet size is 3 header + 2 count + 8 per entry.
    EXPECT_TRUE(usingNote(std::vector<NoteEntry>(kMaxUsingNoteEntries)).has_value());
    EXPECT_FALSE(usingNote(std::vector<NoteEntry>(kMaxUsingNoteEntries + 1)).has_value());
    EXPECT_EQ(usingNote(std::vector<NoteEntry>(kMaxUsingNoteEntries))->size(), 3u + 2 + 8 * kMaxUsingNoteEntries);
    EXPECT_TRUE(offlineData(1, 1, 1, std::vector<std::uint32_t>(kMaxOfflineDataPages)).has_value());
    EXPECT_FALSE(offlineData(1, 1, 1, std::vector<std::uint32_t>(kMaxOfflineDataPages + 1)).has_value());
    EXPECT_TRUE(deleteOfflineData(1, 1, std::vector<std::uint32_t>(kMaxDeletedNotes)).has_value());
    EXPECT_FALSE(deleteOfflineData(1, 1, std::vector<std::uint32_t>(kMaxDeletedNotes + 1)).has_value());
}
