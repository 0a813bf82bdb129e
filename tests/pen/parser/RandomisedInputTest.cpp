// Seeded random bytes through the un-framer and every reader: nothing crashes, reads past its
// bytes (the sanitizer build checks that) or hands over a packet larger than a pen sends.
#include "pen/wire/AnswerRecords.h"
#include "pen/wire/Dot.h"
#include "pen/wire/LiveRecords.h"
#include "pen/wire/LogData.h"
#include "pen/wire/PenFrame.h"
#include "pen/wire/ProfileStruct.h"

#include <gtest/gtest.h>

#include <random>

using namespace quorvel::pen;

namespace {

// Mostly short strings, rich in frame bytes so that escapes, starts and ends meet in every order.
Bytes randomBytes(std::mt19937& random)
{
    std::uniform_int_distribution<int> lengthPick(0, 99);
    const int pick = lengthPick(random);
    const std::size_t length = pick < 90 ? static_cast<std::size_t>(pick) : static_cast<std::size_t>(pick * 40);
    std::uniform_int_distribution<int> bytePick(0, 255 + 24);
    static constexpr std::uint8_t frameBytes[] = {0xC0, 0xC1, 0x7D};
    Bytes bytes(length);
    for (auto& byte : bytes) {
        const int value = bytePick(random);
        byte = value < 256 ? static_cast<std::uint8_t>(value) : frameBytes[value % 3];
    }
    return bytes;
}

void readEveryRecord(ByteSpan bytes)
{
    (void)Dot::readEvent(bytes, "a1b2c3d4e5f6", 256.0f);
    (void)Dot::fromBlob16(bytes);
    (void)Dot::fromBlob17(bytes);
    (void)PageInfo::read(bytes);
    (void)PenUpDown::read(bytes);
    (void)PenDown::read(bytes);
    (void)PenUp::read(bytes);
    (void)DotStruct2::read(bytes);
    (void)DotStruct3::read(bytes);
    (void)DotHover::read(bytes);
    (void)DotError::read(bytes);
    (void)PenVersionInfo::read(bytes);
    (void)PenSettingStruct::read(bytes);
    (void)PenPasswordStruct::read(bytes);
    (void)PenPasswordChangeStruct::read(bytes);
    (void)OfflineInfo::read(bytes);
    (void)OfflineNoteList::read(bytes);
    (void)OfflinePageList::read(bytes);
    (void)FirmwareUpdateFirst::read(bytes);
    (void)FirmwareChunkRequest::read(bytes);
    (void)ProfileStruct::read(bytes);
    if (!bytes.empty())
        (void)LogDataStruct::readLogRecords(bytes[0], bytes.subspan(1));
}

} // namespace

TEST(RandomisedInput, TwentyThousandRandomStringsThroughDeframerAndReaders)
{
    std::mt19937 random(20240611);
    PenDeframer state;
    std::size_t packets = 0;
    for (int i = 0; i < 20000; ++i) {
        const Bytes bytes = randomBytes(random);
        // Each string in its own allocation of exactly its size.
        readEveryRecord(bytes);
        deframePenPacketBytes(state, bytes, [&](ByteSpan packet) {
            ASSERT_LE(packet.size(), kMaxPenPacketSize);
            ++packets;
            Bytes own(packet.begin(), packet.end());
            readEveryRecord(own);
        });
        ASSERT_LE(state.packetData.size(), kMaxPenPacketSize);
    }
    EXPECT_GT(packets, 1000u);
}
