// The transfer between the pen hub and the sheet: closures before requests, chunks kept on the pen's
// parsing queue for the note in flight only, and every answer brought onto the main thread.
#include "views/offline/OfflineTransferSession.h"

#include "fakes/WaitUntil.h"
#include "pen/hub/HubTestSupport.h"
#include "pen/hub/ZorPenHelper.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace quorvel;
using namespace quorvel::views;
using quorvel::pen::testing::FakeParser;
using quorvel::pen::testing::FakeTransport;
using Kind = pen::ZorPenMessage::Kind;

namespace {

const std::string kPen = "a1b2c3d4e5f6";

// A valid chunk at the given position carrying the given number of empty strokes.
pen::OffLineData chunk(pen::OfflineTransPosition position, std::size_t strokes = 1)
{
    pen::OffLineData data;
    data.isValid = true;
    data.trasPosition = position;
    data.sectionId = 9;  // the chunk's own address is not the one stored
    data.strokeArray.resize(strokes);
    return data;
}

// Acts as the session's display and holds a fake pen that is registered and authorised with the
// hub; the session is declared last, so the hub, mutex, stored list and failure flag exist before
// its store closure can run.
class SessionBench : public OfflineTransferDisplay {
public:
    SessionBench()
    {
        hub->registerPen(kPen, pen::PenLink{transport, parser, "Pen"});
        hub->handlePenMessage(pen::ZorPenMessage::of(Kind::PEN_AUTHORIZED), pen::PenConnectingType::BT, transport);
        session->setPenMacAddress(kPen);
        session->setConnectedPenMacList({kPen});
    }

    void showUpdate(const OfflineTransferUpdate& update) override { updates.push_back(update); }
    // What the pen link does with a chunk on the parsing queue.
    bool deliver(const pen::OffLineData& data)
    {
        // Goes through the hub's keep path and returns whether the chunk was taken.
        return hub->keepOfflineData(data, pen::PenConnectingType::BT, transport);
    }
    void answer(const pen::ZorPenMessage& message)
    {
        hub->handlePenMessage(message, pen::PenConnectingType::BT, transport);
    }
    std::vector<std::string> storedNotes()
    {
        // Copied under the lock, because the store closure may run on a parsing queue.
        std::lock_guard lock(mutex);
        return stored;
    }

    // Work bound for the main thread waits here until a test calls pump.
    platform::ManualMainQueue mainQueue;
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>(kPen);
    std::shared_ptr<FakeParser> parser = std::make_shared<FakeParser>();
    std::shared_ptr<pen::ZorPenHelper> hub = std::make_shared<pen::ZorPenHelper>();
    std::mutex mutex;
    std::vector<std::string> stored;
    std::atomic<bool> storeFails{false};
    std::vector<OfflineTransferUpdate> updates;
    std::shared_ptr<OfflineTransferSession> session = OfflineTransferSession::create(
        hub,
        [this](const pen::OffLineData& data, const OfflineNoteKey& note) {
            std::lock_guard lock(mutex);
            stored.push_back(note.mac + " " + std::to_string(note.section) + "." + std::to_string(note.note) + " "
                             + std::to_string(data.strokeArray.size()));
            return !storeFails.load();
        },
        *this);
};

} // namespace

TEST(OfflineTransferSession, ClosuresComeFirstSoAPenAnsweringInsideItsRequestFillsTheTable)
{
    SessionBench bench;
    // The fake parser calls this inside each request, so the pen answers before the request
    // returns.
    bench.parser->answer = [&](const std::string& call) {
        // Every closure is in place before the first request goes out.
        EXPECT_TRUE(bench.hub->offlinenoteDelegate.isSet());
        EXPECT_TRUE(bench.hub->offlinepageDelegate.isSet());
        EXPECT_TRUE(bench.hub->offlinedataDelegate.isSet());
        EXPECT_TRUE(bench.hub->offlinestatusDelegate.isSet());
        // Only 4.27.610 gets a page list, so 3.27.610 keeps a count of zero.
        if (call == "noteList")
            bench.answer(pen::ZorPenMessage::offlineDataNoteList({true, {{3, 27, 610}, {4, 27, 610}}}));
        else if (call == "pageList 4.27.610")
            bench.answer(pen::ZorPenMessage::offlineDataPageList({true, 4, 27, 610, {1, 2, 3}}));
    };
    bench.session->start();
    EXPECT_TRUE(bench.session->flow().rows().empty());  // answers wait for the main thread
    bench.mainQueue.pump();
    const auto rows = bench.session->flow().rows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].pageCount, 0u);
    EXPECT_EQ(rows[1].pageCount, 3u);
    EXPECT_FALSE(bench.updates.empty());
}

TEST(OfflineTransferSession, ChunksAreKeptForTheNoteInFlightAndItsPenOnly)
{
    SessionBench bench;
    bench.session->start();
    EXPECT_FALSE(bench.deliver(chunk(pen::OfflineTransPosition::Start)));  // nothing in flight

    bench.answer(pen::ZorPenMessage::offlineDataNoteList({true, {{3, 27, 610}, {3, 27, 611}}}));
    bench.mainQueue.pump();
    bench.session->setMoveAll(true);
    bench.session->transfer();
    // The two-stroke start chunk is taken for 3.27.610.
    EXPECT_TRUE(bench.deliver(chunk(pen::OfflineTransPosition::Start, 2)));
    // Another pen's chunk is not this note's.
    const auto other = std::make_shared<FakeTransport>("0a0b0c0d0e0f");
    bench.hub->registerPen("0a0b0c0d0e0f", pen::PenLink{other, std::make_shared<FakeParser>(), ""});
    bench.hub->handlePenMessage(pen::ZorPenMessage::of(Kind::PEN_AUTHORIZED), pen::PenConnectingType::BT, other);
    // A chunk from a second authorised pen is refused while this pen's note is in flight.
    EXPECT_FALSE(bench.hub->keepOfflineData(chunk(pen::OfflineTransPosition::Middle), pen::PenConnectingType::BT, other));
    bench.hub->offlinestatusDelegate(50.0f);
    EXPECT_TRUE(bench.deliver(chunk(pen::OfflineTransPosition::End)));
    // Both chunks are stored under 3.610, the note in flight, not under the chunk's section 9.
    EXPECT_EQ(bench.storedNotes(), (std::vector<std::string>{kPen + " 3.610 2", kPen + " 3.610 1"}));

    bench.mainQueue.pump();
    auto calls = bench.parser->calls();
    // The end chunk finishes note 610: the next note is asked for, then the finished one is
    // deleted.
    EXPECT_EQ(std::vector<std::string>(calls.end() - 3, calls.end()),
              (std::vector<std::string>{"data 3.27.610", "data 3.27.611", "delete 3.27 610"}));

    // The store fails: the pen hears Fail, later chunks of the note are not taken, nothing is deleted.
    bench.storeFails = true;
    // The failing store refuses the chunk; the next chunk is refused even though the store would
    // now succeed, because the failure cleared the note in flight.
    EXPECT_FALSE(bench.deliver(chunk(pen::OfflineTransPosition::Start)));
    bench.storeFails = false;
    EXPECT_FALSE(bench.deliver(chunk(pen::OfflineTransPosition::End)));
    bench.mainQueue.pump();
    EXPECT_EQ(bench.parser->calls().size(), calls.size());
    EXPECT_TRUE(bench.updates.back().saveFailed);
    EXPECT_TRUE(bench.session->flow().rows()[1].ticked);

    // After the sheet ends, nothing is stored.
    bench.session->transfer();
    bench.session->end();
    EXPECT_FALSE(bench.deliver(chunk(pen::OfflineTransPosition::End)));
    // 3 = the two kept chunks plus the failed attempt, which the closure records before returning
    // false.
    EXPECT_EQ(bench.storedNotes().size(), 3u);
}

TEST(OfflineTransferSession, ChunksFromAParsingQueueMeetTheMainThreadOnlyThroughTheSlotAndTheHop)
{
    SessionBench bench;
    platform::SerialQueue parsing("data_paser_offline");
    constexpr std::uint32_t kNotes = 12;
    constexpr int kChunks = 6;
    // The pen sends a note's chunks on its parsing queue as soon as it is asked for the note.
    bench.parser->answer = [&](const std::string& call) {
        // Only data requests are answered; the chunks are posted onto the parsing queue rather
        // than sent inside the request.
        if (call.rfind("data ", 0) != 0)
            return;
        parsing.post([&] {
            for (int k = 0; k < kChunks; ++k) {
                // Progress runs from 0 to about 83 percent; the sixth and last chunk carries the
                // end position.
                bench.hub->offlinestatusDelegate(100.0f * k / kChunks);
                bench.deliver(chunk(k + 1 == kChunks ? pen::OfflineTransPosition::End : pen::OfflineTransPosition::Middle));
            }
        });
    };
    bench.session->start();
    std::vector<pen::OfflineNoteList::Note> notes;
    for (std::uint32_t note = 0; note < kNotes; ++note)
        notes.push_back({3, 27, 600 + note});
    bench.answer(pen::ZorPenMessage::offlineDataNoteList({true, notes}));
    bench.mainQueue.pump();
    bench.session->setMoveAll(true);
    bench.session->transfer();

    std::size_t deletes = 0;
    int round = 0;
    fakes::waitUntil(
        [&] {
            bench.mainQueue.pump();
            bench.session->setTicked(kNotes - 1, true);  // the user keeps clicking meanwhile
            deletes = 0;
            for (const auto& call : bench.parser->calls())
                deletes += call.rfind("delete ", 0) == 0 ? 1 : 0;
            return deletes >= kNotes;
        },
        [&] {
            if (++round % 64 == 0)
                std::this_thread::yield();
        });
    // Drains the parsing queue and pumps once more, so no late chunk or answer is still pending
    // when the counts are read.
    parsing.waitUntilIdle();
    bench.mainQueue.pump();
    EXPECT_EQ(deletes, kNotes);
    // 72 = 12 notes × 6 chunks, each stored exactly once.
    EXPECT_EQ(bench.storedNotes().size(), kNotes * kChunks);
    for (const auto& row : bench.session->flow().rows())
        EXPECT_EQ(row.state, OfflineNoteRow::State::moved);
}
