// The firmware transfer against a scripted pen that asks for every piece, and the piece replies
// byte for byte.
#include "pen/parser/PenParserFixture.h"
#include "fakes/FakePen.h"
#include "fakes/FakePenBehaviours.h"
#include "fakes/PenPackets.h"
#include "fakes/RecordingPenDelegate.h"
#include "pen/parser/PenCommParser.h"
#include "pen/parser/PenRequests.h"
#include "platform/MainQueue.h"

#include <gtest/gtest.h>

#include <optional>

using namespace quorvel;
using namespace quorvel::pen;
namespace packets = quorvel::fakes::packets;
using Kind = ZorPenMessage::Kind;

namespace {

// Builds a deterministic pseudo-random image of the given size; the mask keeps each byte between 0
// and 15, so the compressed run has repetition to work with.
Bytes image(std::size_t size)
{
    Bytes bytes(size);
    std::uint32_t value = 12345;
    for (auto& byte : bytes) {
        value = value * 1103515245 + 12345;
        byte = static_cast<std::uint8_t>(value >> 24 & 0x0F); // compressible, as firmware is
    }
    return bytes;
}

// A pen event asking for a piece: one status byte followed by the offset as a little-endian 32-bit
// value.
Bytes pieceRequest(std::uint8_t status, std::uint32_t offset)
{
    Bytes payload{status};
    appendLE(payload, offset);
    return packets::event(CMD::REQ2_FW_FILE, payload);
}

// Fixture whose SetUp attaches the scripted pen to the parser, so requests the parser sends are
// answered by whatever behaviour a test installs on the pen.
class FirmwareTransfer : public PenParserFixture {
protected:
    void SetUp() override
    {
        PenParserFixture::SetUp();
        pen->attach(parser);
    }
    std::vector<float> progress() const { return progressOf(Kind::PEN_FW_UPGRADE_STATUS); }
    // Every recorded message except the progress reports, so a test can check the single success
    // or failure outcome apart from the percentages.
    std::vector<Kind> outcomes() const
    {
        std::vector<Kind> out;
        for (const auto& message : delegate->messages())
            if (message.kind != Kind::PEN_FW_UPGRADE_STATUS)
                out.push_back(message.kind);
        return out;
    }
};

} // namespace

TEST_F(FirmwareTransfer, PenReassemblesTheImagePieceByPiece)
{
    // Each pass clears the recorded messages and installs a fresh consumer, so the compressed run
    // is checked with nothing left over from the plain run.
    for (bool compress : {false, true}) {
        delegate->clear();
        const auto consumer = fakes::FakeFirmwareConsumer::install(*pen, 0);
        const Bytes firmware = image(5000);
        parser->updateFirmwareFirst(firmware, "ZorPen", "1.05", compress);
        queue.waitUntilIdle();
        EXPECT_EQ(consumer->startCompressed(), compress);
        EXPECT_EQ(consumer->image(), firmware) << compress;
        EXPECT_EQ(consumer->checksumErrors(), 0u);
        // Progress is reported for each piece request as offset over image size: 2048/5000 gives
        // 40.96 and 4096/5000 gives 81.92, then 100 once the image is done.
        EXPECT_EQ(progress(), (std::vector<float>{0.0f, 40.96f, 81.92f, 100.0f})) << compress;
        EXPECT_EQ(outcomes(), std::vector<Kind>{Kind::PEN_FW_UPGRADE_SUCCESS}) << compress;
    }
}

TEST_F(FirmwareTransfer, RepliesMatchTheirGoldenBytes)
{
    // The 19-character name is longer than its field: only the first 16 characters appear in the
    // start request.
    parser->updateFirmwareFirst(Bytes{0x01, 0x02, 0x03}, "ABCDEFGHIJKLMNOPQRS", "1.05", false);
    parser->updateFirmwareSecond(0, 0);
    const auto sent = pen->receivedRequests();
    ASSERT_EQ(sent.size(), 2u);
    const Bytes& start = sent[0];
    ASSERT_EQ(start.size(), 45u);
    EXPECT_EQ(std::string(start.begin() + 3, start.begin() + 19), "ABCDEFGHIJKLMNOP");
    // The four bytes after the name field hold the image size, 3, little-endian, and the next four
    // read as 2048, the piece size seen in PieceSizesStatusesAndCancel.
    EXPECT_EQ(Bytes(start.begin() + 3 + 32, start.begin() + 3 + 36), (Bytes{3, 0, 0, 0}));
    EXPECT_EQ(Bytes(start.begin() + 3 + 36, start.begin() + 3 + 40), (Bytes{0x00, 0x08, 0x00, 0x00}));
    EXPECT_EQ(start[3 + 40], 0);
    // Byte 3+40 is the compression flag, and the byte after it is the low byte of the sum of the
    // image bytes: 1+2+3 gives 6 here, and below 1+0xFF+2 is 0x102, leaving 0x02.
    EXPECT_EQ(start[3 + 41], 6);
    EXPECT_EQ(sent[1], (Bytes{0xB2, 0x00, 0x11, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x03, 0x00, 0x00, 0x00,
                              0x03, 0x00, 0x00, 0x00, 0x01, 0x02, 0x03}));

    parser->updateFirmwareFirst(Bytes{0x01, 0xFF, 0x02}, "ZorPen", "1.05", true);
    const Bytes compressedStart = pen->receivedRequests().back();
    EXPECT_EQ(compressedStart[3 + 40], 1);
    EXPECT_EQ(compressedStart[3 + 41], 0x02);
}

TEST_F(FirmwareTransfer, PieceSizesStatusesAndCancel)
{
    parser->updateFirmwareFirst(image(5000), "ZorPen", "1.05", false);
    // Parses one piece request and returns the reply the parser sent the pen for it.
    const auto replyFor = [&](std::uint8_t status, std::uint32_t offset) {
        parser->parsePenDataPacket(pieceRequest(status, offset));
        return pen->receivedRequests().back();
    };
    // The piece length is the 32-bit little-endian value at byte 10 of the reply.
    const auto chunkSize = [](const Bytes& reply) { return readUInt32LE(reply, 4 + 6); };
    EXPECT_EQ(chunkSize(replyFor(0, 0)), 2048u);
    EXPECT_EQ(chunkSize(replyFor(1, 2048)), 2048u);
    // The last piece is whatever remains: 5000 - 4096 = 904 bytes.
    EXPECT_EQ(chunkSize(replyFor(1, 4096)), 904u);
    // Status 2 at the end of the image is reported as success, and its reply has byte 1 at 0 and
    // carries no data.
    const Bytes end = replyFor(2, 5000);
    EXPECT_EQ(end[1], 0);
    EXPECT_EQ(chunkSize(end), 0u);
    EXPECT_EQ(end[4 + 5], 0); // checksum of nothing
    EXPECT_EQ(outcomes(), std::vector<Kind>{Kind::PEN_FW_UPGRADE_SUCCESS});

    delegate->clear();
    // Status 7 is answered with byte 1 set to 3 and reported as a failure.
    const Bytes failed = replyFor(7, 0);
    EXPECT_EQ(failed[1], 3);
    EXPECT_EQ(outcomes(), std::vector<Kind>{Kind::PEN_FW_UPGRADE_FAILURE});

    // Once cancelled, piece replies carry 1 at byte 4; starting a new update with
    // updateFirmwareFirst sets that back to 0.
    parser->setCancelFWUpdate(true);
    EXPECT_EQ(replyFor(1, 2048)[4], 1);
    parser->updateFirmwareFirst(image(5000), "ZorPen", "1.05", false);
    EXPECT_EQ(replyFor(1, 2048)[4], 0);
}

TEST_F(FirmwareTransfer, RequestsOutsideTheImageGetAnErrorAndNoData)
{
    // Before any image is set, a request gets the error reply, byte 1 at 3 with a length of 14,
    // yet progress is still reported as 0.
    parser->parsePenDataPacket(pieceRequest(0, 0)); // no image yet
    Bytes reply = pen->receivedRequests().back();
    EXPECT_EQ(reply[1], 3);
    EXPECT_EQ(readUInt16LE(reply, 2), 14);
    EXPECT_EQ(progress(), std::vector<float>{0.0f});

    parser->updateFirmwareFirst(image(100), "ZorPen", "1.05", true);
    // Offset 101 lies past the end of a 100-byte image.
    parser->parsePenDataPacket(pieceRequest(1, 101));
    reply = pen->receivedRequests().back();
    EXPECT_EQ(reply[1], 3);
    EXPECT_EQ(readUInt16LE(reply, 2), 14);
    EXPECT_EQ(progress().back(), 101.0f); // reported as asked; only the reply is refused
}

TEST_F(FirmwareTransfer, RefusedStartIsReportedAsAFailureAndAnErrorCodeWithItsCode)
{
    // Each case pairs the consumer's start permission and error code with the int the failure
    // message should carry; nullopt means the failure has no int payload.
    const struct {
        const char* name;
        std::uint8_t permission;
        std::uint8_t errorCode;
        std::optional<int> reportedCode;
    } cases[] = {
        {"the same version is already on the pen", 1, 0, std::nullopt},
        {"the start answered with an error code", 0, 1, 1},
        {"an error code above the permissions", 0, 0x7F, 0x7F},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        delegate->clear();
        fakes::FakeFirmwareConsumer::install(*pen, c.permission, SIZE_MAX, c.errorCode);
        parser->updateFirmwareFirst(image(5000), "ZorPen", "1.05", true);
        queue.waitUntilIdle();
        EXPECT_EQ(outcomes(), std::vector<Kind>{Kind::PEN_FW_UPGRADE_FAILURE});
        const auto messages = delegate->messages();
        ASSERT_FALSE(messages.empty());
        const int* code = messages.back().payloadIf<int>();
        EXPECT_EQ(code ? std::optional<int>(*code) : std::nullopt, c.reportedCode);
        // A refused start is followed by no piece request, so no progress is ever reported.
        EXPECT_TRUE(progress().empty());
    }
}

TEST_F(FirmwareTransfer, ProfileAnswersAreReportedUnlessTheyFail)
{
    Bytes profile(8, 'p');
    profile.push_back(0x01); // create
    profile.push_back(0x00); // success
    // An answer with error code 2 produces no message; the same profile with code 0 is reported as
    // a ProfileStruct whose type is Create.
    parser->parsePenDataPacket(packets::answer(CMD::RES_PROFILE, 2, profile));
    EXPECT_TRUE(delegate->messages().empty());
    parser->parsePenDataPacket(packets::answer(CMD::RES_PROFILE, 0, profile));
    ASSERT_EQ(delegate->messages().size(), 1u);
    EXPECT_EQ(delegate->messages()[0].payloadIf<ProfileStruct>()->profileType, ProfileType::Create);
}
