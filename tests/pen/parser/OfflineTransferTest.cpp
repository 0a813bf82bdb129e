// Stored notes: announcement, chunks (plain and compressed), acknowledgements and the lists.
#include "pen/parser/PenParserFixture.h"
#include "fakes/FakePen.h"
#include "fakes/FakePenBehaviours.h"
#include "fakes/PenPackets.h"
#include "fakes/RecordingPenDelegate.h"
#include "pen/wire/CompressUtil.h"
#include "pen/parser/PenCommParser.h"
#include "pen/parser/PenRequests.h"
#include "platform/MainQueue.h"

#include <gtest/gtest.h>

using namespace quorvel;
using namespace quorvel::pen;
namespace packets = quorvel::fakes::packets;
using Kind = ZorPenMessage::Kind;
using fakes::StoredDot;
using fakes::StoredNote;
using fakes::StoredStroke;

namespace {

// A receiver that can refuse to keep what it is given.
class RefusingDelegate final : public ZorPenDataDelegate {
public:
    // Ignores every dot and message and refuses every chunk offered to keepOfflineData, so the
    // parser's acknowledgement has to carry Fail.
    void penDot(const Dot&, PenConnectingType, const std::shared_ptr<PenTransport>&) override {}
    void handlePenMessage(const ZorPenMessage&, PenConnectingType, const std::shared_ptr<PenTransport>&) override {}
    void penHoverDot(const Dot&, PenConnectingType, const std::shared_ptr<PenTransport>&) override {}
    bool keepOfflineData(const OffLineData&, PenConnectingType, const std::shared_ptr<PenTransport>&) override
    {
        return false;
    }
};

// Builds a chunk event whose header states sizeBeforeZip and then pads with that many zero bytes.
// From the first payload byte the layout is: packet id (2 bytes), a zero byte, sizeBeforeZip (2),
// two zero bytes, the position byte, 8 bytes of ids, and a stroke count of 0 at byte 16, the
// offset the overrun case below rewrites.
Bytes plainChunk(std::uint16_t packetId, std::uint16_t sizeBeforeZip, std::uint8_t position)
{
    Bytes payload;
    appendLE(payload, packetId);
    payload.push_back(0);
    appendLE(payload, sizeBeforeZip);
    appendLE(payload, std::uint16_t{0});
    payload.push_back(position);
    payload.resize(payload.size() + 8, 0); // owner, section, note
    appendLE(payload, std::uint16_t{0});   // no strokes: the data is filler the reader never reaches
    // The filler's length equals sizeBeforeZip, so the chunk holds exactly as many bytes as it
    // claims.
    payload.resize(payload.size() + sizeBeforeZip, 0);
    return packets::event(CMD::REQ2_OFFLINE_DATA, payload);
}

// Successful answer to the offline data info request: four zero bytes, the total size as a
// little-endian 32-bit value and a trailing zero, nine bytes in all;
// ListsArriveFromTheMainQueueAndFailuresAreQuiet shows that eight bytes count as a failure.
Bytes announcement(std::uint32_t dataSize)
{
    Bytes info(4, 0);
    appendLE(info, dataSize);
    info.push_back(0);
    return packets::answer(CMD::RES1_OFFLINE_DATA_INFO, 0, info);
}

// Makes a note whose strokes all have the same number of dots. Page ids start at 1, strokes start
// a second apart and last 500 ms, and only the second stroke has tip 1, which the round trip reads
// back as the eraser. Dot fields are built from the dot and stroke indices, so each dot differs
// from its neighbours.
StoredNote generatedNote(std::size_t strokes, std::size_t dots)
{
    StoredNote note;
    for (std::size_t s = 0; s < strokes; ++s) {
        StoredStroke stroke;
        stroke.pageId = static_cast<std::uint32_t>(s + 1);
        stroke.downTime = 1718000000000 + static_cast<std::int64_t>(s) * 1000;
        stroke.upTime = stroke.downTime + 500;
        stroke.tip = s == 1 ? 1 : 0;
        for (std::size_t d = 0; d < dots; ++d)
            stroke.dots.push_back({static_cast<std::uint8_t>(d % 7 + 1), static_cast<std::uint16_t>(200 + d),
                                   static_cast<std::uint16_t>(1000 + d), static_cast<std::uint8_t>(d % 100),
                                   static_cast<std::uint16_t>(2000 + s), static_cast<std::uint8_t>(s * 10), false});
        note.strokes.push_back(stroke);
    }
    return note;
}

class OfflineTransfer : public PenParserFixture {
protected:
    // Hands a packet straight to the parser as if the pen had sent it; the parser's
    // acknowledgements still show up in the pen's received requests.
    void feed(const Bytes& packet) { parser->parsePenDataPacket(packet); }
    std::vector<float> progress() const { return progressOf(Kind::OFFLINE_DATA_SEND_STATUS); }
    // The OffLineData payloads of the recorded messages, one for each chunk that was accepted.
    std::vector<OffLineData> chunks() const { return payloads<OffLineData>(); }
};

} // namespace

TEST_F(OfflineTransfer, ProgressFollowsTheAnnouncementAndEveryChunkIsAcknowledged)
{
    feed(announcement(1000));
    feed(plainChunk(1, 400, 0));
    feed(plainChunk(2, 400, 1));
    feed(plainChunk(3, 200, 2));
    // The announcement gives 1000 bytes in all, so after 400, 800 and 1000 bytes the percentages
    // are 40, 80 and 100.
    EXPECT_EQ(progress(), (std::vector<float>{40.0f, 80.0f, 100.0f}));
    EXPECT_EQ(delegate->messages().front().kind, Kind::OFFLINE_DATA_SEND_START);
    EXPECT_EQ(chunks().size(), 3u);
    EXPECT_EQ(pen->receivedRequests(),
              (std::vector<Bytes>{requests::offlineDataAck(1, ErrorCode::Success, requests::OfflineAckTransOP::Continue),
                                  requests::offlineDataAck(2, ErrorCode::Success, requests::OfflineAckTransOP::Continue),
                                  requests::offlineDataAck(3, ErrorCode::Success, requests::OfflineAckTransOP::Continue)}));
}

TEST_F(OfflineTransfer, CancelStopsAndNoAnnouncementReportsZero)
{
    // Cancel is set and no announcement precedes the chunk, so it is reported at 0 percent and its
    // acknowledgement, for packet 9, tells the pen to stop.
    parser->setCancelOfflineSync(true);
    feed(plainChunk(9, 400, 0));
    EXPECT_EQ(progress(), std::vector<float>{0.0f});
    EXPECT_EQ(pen->receivedRequests().back(), requests::offlineDataAck(9, ErrorCode::Success, requests::OfflineAckTransOP::Stop));
}

TEST_F(OfflineTransfer, CompressedChunkRoundTripsFieldByField)
{
    StoredNote note = generatedNote(3, 50);
    // Marks dot 10 of the second stroke as bad, to check how a single bad dot affects its stroke.
    note.strokes[1].dots[10].badChecksum = true;
    feed(fakes::storedNoteChunk(note, note.strokes, 4, 0, true));
    const auto received = chunks();
    ASSERT_EQ(received.size(), 1u);
    const OffLineData& chunk = received[0];
    EXPECT_EQ(chunk.packetId, 4);
    EXPECT_EQ(chunk.isZip, 1);
    EXPECT_EQ(chunk.sectionId, 3);
    EXPECT_EQ(chunk.ownerId, 27u);
    EXPECT_EQ(chunk.noteId, 610u);
    ASSERT_EQ(chunk.strokeArray.size(), 3u);
    for (std::size_t s = 0; s < 3; ++s) {
        const OffLineStroke& stroke = chunk.strokeArray[s];
        const StoredStroke& sent = note.strokes[s];
        EXPECT_EQ(stroke.pageId, sent.pageId);
        EXPECT_EQ(stroke.downTime, sent.downTime);
        EXPECT_EQ(stroke.upTime, sent.upTime);
        EXPECT_EQ(stroke.penTipType, s == 1 ? PenTipType::Eraser : PenTipType::Normal);
        EXPECT_EQ(stroke.dotCount, 50);
        ASSERT_EQ(stroke.dotArray.size(), s == 1 ? 49u : 50u); // the bad-checksum dot is dropped alone
        for (std::size_t d = 0; d < stroke.dotArray.size(); ++d) {
            // Past the dropped dot at index 10 of stroke 1, each received dot is compared with the
            // sent dot one place further on.
            const StoredDot& dot = sent.dots[s == 1 && d >= 10 ? d + 1 : d];
            EXPECT_EQ(stroke.dotArray[d].nTimeDelta, dot.timeDelta);
            // Force is the stored value over 256, x and y add the hundredths value scaled by 0.01,
            // and each dot takes the pen's MAC address and has time 0.
            EXPECT_FLOAT_EQ(stroke.dotArray[d].force, dot.force / 256.0f);
            EXPECT_FLOAT_EQ(stroke.dotArray[d].x, dot.x + dot.xHundredths * 0.01f);
            EXPECT_FLOAT_EQ(stroke.dotArray[d].y, dot.y + dot.yHundredths * 0.01f);
            EXPECT_EQ(stroke.dotArray[d].macAddress, pen->macAddress());
            EXPECT_EQ(stroke.dotArray[d].time, 0);
        }
    }
    EXPECT_EQ(pen->receivedRequests().back(),
              requests::offlineDataAck(4, ErrorCode::Success, requests::OfflineAckTransOP::Continue));
}

TEST_F(OfflineTransfer, ChunksThatDoNotHoldWhatTheySayAreRefusedUnread)
{
    const StoredNote note = generatedNote(2, 3);
    struct Case {
        const char* name;
        Bytes packet;
    };
    // Four malformed chunks, each built from a valid one and each wrong in a different place.
    Bytes oneShort = fakes::storedNoteChunk(note, note.strokes, 1, 0, false);
    oneShort.pop_back();
    // Bytes 1 and 2 hold the payload length little-endian, not counting the three-byte header, so
    // rewriting them keeps the frame consistent while the chunk's own data comes up one byte
    // short.
    oneShort[1] = static_cast<std::uint8_t>(oneShort.size() - 3); // a consistent length field, one data byte short
    oneShort[2] = static_cast<std::uint8_t>((oneShort.size() - 3) >> 8);
    Bytes overrun = fakes::storedNoteChunk(note, note.strokes, 2, 0, false);
    overrun[3 + 16] = 3; // three strokes claimed, two sent
    Bytes dotsOverrun = fakes::storedNoteChunk(note, note.strokes, 3, 0, false);
    dotsOverrun[3 + 18 + 25] = 200; // the first stroke claims 200 dots
    Bytes badZip = fakes::storedNoteChunk(note, note.strokes, 4, 0, true);
    // Payload byte 3, the low byte of sizeBeforeZip in plainChunk's layout, is the one lowered.
    badZip[3 + 3] = static_cast<std::uint8_t>(badZip[3 + 3] - 1); // inflates to one byte more than stated
    const std::vector<Case> cases = {{"one byte short", oneShort}, {"stroke count overruns", overrun},
                                     {"dot count overruns", dotsOverrun}, {"stated size too small", badZip}};
    for (const Case& c : cases) {
        delegate->clear();
        feed(c.packet);
        // No malformed chunk reaches the delegate. Each is acknowledged with command byte 0xA4 and
        // Fail, yet byte 6 still says Continue, so the transfer goes on past a bad chunk.
        EXPECT_TRUE(chunks().empty()) << c.name;
        const Bytes ack = pen->receivedRequests().back();
        EXPECT_EQ(ack[0], 0xA4) << c.name;
        EXPECT_EQ(ack[1], rawValue(ErrorCode::Fail)) << c.name;
        EXPECT_EQ(ack[6], rawValue(requests::OfflineAckTransOP::Continue)) << c.name;
    }
}

TEST_F(OfflineTransfer, EmptyChunkAndEmptyStrokeAreReported)
{
    // A note with one stroke and no dots: the first chunk sends no strokes at all, the second
    // sends that empty stroke, and both are delivered and acknowledged.
    StoredNote note = generatedNote(1, 0);
    feed(fakes::storedNoteChunk(note, {}, 1, 0, false));
    feed(fakes::storedNoteChunk(note, note.strokes, 2, 0, false));
    const auto received = chunks();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_TRUE(received[0].strokeArray.empty());
    ASSERT_EQ(received[1].strokeArray.size(), 1u);
    EXPECT_TRUE(received[1].strokeArray[0].dotArray.empty());
    EXPECT_EQ(pen->receivedRequests().size(), 2u);
}

TEST_F(OfflineTransfer, ReceiverThatCannotKeepTheStrokesFailsTheAcknowledgement)
{
    const auto refusing = std::make_shared<RefusingDelegate>();
    // With the refusing delegate in place the acknowledgement is the only evidence: packet 6
    // parses but is not kept, so it is failed while the transfer continues.
    parser->setPenDelegate(refusing);
    const StoredNote note = generatedNote(1, 2);
    feed(fakes::storedNoteChunk(note, note.strokes, 6, 0, false));
    EXPECT_EQ(pen->receivedRequests().back(), requests::offlineDataAck(6, ErrorCode::Fail, requests::OfflineAckTransOP::Continue));
}

TEST_F(OfflineTransfer, WholeTransferFromTheScriptedPen)
{
    // Only this test attaches the pen, so its scripted reply to the offline data request drives
    // the whole exchange and five strokes arrive spread over three chunks.
    pen->attach(parser);
    const StoredNote note = generatedNote(5, 20);
    pen->onRequest(CMD::REQ1_OFFLINE_DATA, fakes::storedNoteTransfer(note, 2, true));
    parser->requestOfflineData(3, 27, 610);
    queue.waitUntilIdle();
    const auto received = chunks();
    ASSERT_EQ(received.size(), 3u);
    std::size_t strokes = 0;
    for (const auto& chunk : received)
        strokes += chunk.strokeArray.size();
    EXPECT_EQ(strokes, 5u);
    EXPECT_EQ(progress().back(), 100.0f);
    EXPECT_EQ(pen->receivedRequests().size(), 4u); // the request and three acknowledgements
}

TEST_F(OfflineTransfer, ListsArriveFromTheMainQueueAndFailuresAreQuiet)
{
    // A note list answer with error 1 produces nothing. The successful note list and page list are
    // posted to the main queue rather than delivered at once, so nothing is recorded until pump
    // runs them, and the two delete answers add no message.
    feed(packets::answer(CMD::RES1_OFFLINE_NOTE_LIST, 1, {0, 0}));
    feed(packets::answer(CMD::RES1_OFFLINE_NOTE_LIST, 0, {0x01, 0x00, 0x03, 0x02, 0x01, 0x04, 0x0A, 0x00, 0x00, 0x00}));
    feed(packets::answer(CMD::RES2_OFFLINE_PAGE_LIST, 0, {0x1B, 0, 0, 3, 0x62, 2, 0, 0, 1, 0, 5, 0, 0, 0}));
    feed(packets::answer(CMD::RES_DEL_OFFLINE_DATA, 0, {2, 7, 0, 0, 0, 9, 0, 0, 0}));
    feed(packets::answer(CMD::RES_DEL_OFFLINE_DATA, 0, {3, 7, 0, 0, 0}));
    EXPECT_TRUE(delegate->messages().empty());
    EXPECT_EQ(mainQueue.pump(), 2);
    const auto messages = delegate->messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].payloadIf<OfflineNoteList>()->notes.size(), 1u);
    EXPECT_EQ(messages[1].payloadIf<OfflinePageList>()->page, std::vector<std::uint32_t>{5});

    delegate->clear();
    // An info answer with error 1, and a successful one a byte shorter than the nine-byte
    // announcement, are both reported as failures without pumping the main queue.
    feed(packets::answer(CMD::RES1_OFFLINE_DATA_INFO, 1, Bytes(9, 0)));
    feed(packets::answer(CMD::RES1_OFFLINE_DATA_INFO, 0, Bytes(8, 0)));
    EXPECT_EQ(delegate->messages().size(), 2u);
    for (const auto& message : delegate->messages())
        EXPECT_EQ(message.kind, Kind::OFFLINE_DATA_SEND_FAILURE);
}

TEST(CompressUtil, NamesZlibStatusesAndRefusesOversizedData)
{
    // -3 is zlib's data error status, which CompressUtil reports with code -1 and the text "data
    // error"; an unknown status gets "undefined error", and 0, success, gives no error at all.
    const auto error = CompressUtil::error(-3);
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->code, -1);
    EXPECT_EQ(error->localizedDescription, "data error");
    EXPECT_EQ(CompressUtil::error(42)->localizedDescription, "undefined error");
    EXPECT_FALSE(CompressUtil::error(0).has_value());

    // 2048 bytes cycling through multiples of 7, a repeating pattern that compresses.
    Bytes data(2048);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 7);
    const CompressResult packed = CompressUtil::compress(data);
    ASSERT_FALSE(packed.error);
    EXPECT_EQ(CompressUtil::uncompress(packed.data, 2048).data, data);
    // The size passed to uncompress is a capacity: one byte too small fails with buf error, while
    // a larger one returns only the 2048 bytes actually inflated.
    EXPECT_EQ(CompressUtil::uncompress(packed.data, 2047).error->localizedDescription, "buf error");
    EXPECT_EQ(CompressUtil::uncompress(packed.data, 4000).data.size(), 2048u);
    EXPECT_EQ(CompressUtil::uncompress(Bytes{1, 2, 3}, 100).error->localizedDescription, "data error");
}

TEST(OfflineStrokeReader, EveryChunkReadsAsAFreshReaderWouldWhateverItsDotsLastHeld)
{
    // Chunks that shrink, grow, drop a dot and change pen, read one after another by one reader.
    StoredNote wide = generatedNote(3, 50);
    // One dot of narrow is marked bad, so some chunks hold a stroke with fewer dots than it
    // states.
    StoredNote narrow = generatedNote(2, 80);
    narrow.strokes[0].dots[5].badChecksum = true;
    const struct {
        const StoredNote& note;
        const char* mac;
    } chunks[] = {{wide, "9c7bd2000001"}, {narrow, "9c7bd2000001"}, {wide, "9c7bd2000001"},
                  {narrow, "9c7bd2000002"}, {wide, "9c7bd2000002"}};
    // One reader and one OffLineData are reused for all five chunks, while each chunk is also read
    // into a copy by a new reader. Equality then shows that the reused result keeps nothing from
    // an earlier chunk: no strokes, dots or MAC address.
    OfflineStrokeReader reader;
    OffLineData reused;
    for (const auto& chunk : chunks) {
        const Bytes data = fakes::storedStrokeData(chunk.note.strokes);
        reused.nNumOfStrokes = static_cast<std::uint16_t>(chunk.note.strokes.size());
        // The copy keeps the header fields just set but starts with no strokes, which is what a
        // first read would see.
        OffLineData fresh = reused;
        fresh.strokeArray.clear();
        ASSERT_TRUE(reader.read(data, chunk.mac, 256.0f, reused));
        ASSERT_TRUE(OfflineStrokeReader().read(data, chunk.mac, 256.0f, fresh));
        EXPECT_EQ(reused, fresh) << chunk.mac << ", " << chunk.note.strokes.size() << " strokes";
        EXPECT_EQ(reused.strokeArray.back().dotArray.back().macAddress, chunk.mac);
    }
}
