// The stored-notes sheet's decisions, without a sheet or a pen: lists in, requests out.
#include "views/offline/OfflineTransferFlow.h"

#include <gtest/gtest.h>

#include <set>

using namespace quorvel;
using namespace quorvel::views;
using State = OfflineNoteRow::State;

namespace {

const std::string kPen = "a1b2c3d4e5f6";
const std::string kOtherPen = "0a0b0c0d0e0f";

// Records every request as a word; a pen in `absent` is not connected.
class RecordingPens final : public OfflinePenRequests {
public:
    // Each request returns whether the pen is connected; for an absent pen the call is not
    // recorded and false is returned, like a request that could not go out.
    bool requestOfflineNoteList(const std::string& mac) override { return add("noteList " + mac, mac); }
    bool requestOfflinePageList(const OfflineNoteKey& note) override { return add("pageList " + text(note), note.mac); }
    bool requestOfflineData(const OfflineNoteKey& note) override { return add("data " + text(note), note.mac); }
    bool requestDeleteOfflineData(const OfflineNoteKey& note) override { return add("delete " + text(note), note.mac); }

    // Returns the calls recorded so far and clears them, so each check sees only what was asked
    // since the previous take.
    std::vector<std::string> take() { return std::exchange(calls, {}); }
    std::vector<std::string> calls;
    std::set<std::string> absent;

private:
    static std::string text(const OfflineNoteKey& note)
    {
        return std::to_string(note.section) + "." + std::to_string(note.owner) + "." + std::to_string(note.note);
    }
    bool add(std::string call, const std::string& mac)
    {
        if (absent.contains(mac))
            return false;
        calls.push_back(std::move(call));
        return true;
    }
};

// A page list naming pages 1 to count; a count of zero gives an empty list.
pen::OfflinePageList pages(std::uint8_t section, std::uint32_t owner, std::uint32_t note, std::size_t count)
{
    pen::OfflinePageList list{true, section, owner, note, {}};
    for (std::size_t page = 1; page <= count; ++page)
        list.page.push_back(static_cast<std::uint32_t>(page));
    return list;
}

class OfflineTransferFlowTest : public ::testing::Test {
protected:
    OfflineTransferFlowTest()
    {
        // The constructor asks for the note lists and then discards that request, so tests start
        // with nothing recorded.
        flow.setPenMacAddress(kPen);
        flow.setConnectedPenMacList({kPen});
        flow.requestOfflineNoteLists();
        pens.take();
    }
    // The three notes of the fake pen, with their page lists.
    void listThreeNotes()
    {
        // Gives the three rows page counts of 2, 1 and 5.
        flow.noteListReceived(kPen, {{3, 27, 610}, {3, 27, 611}, {4, 27, 610}});
        flow.pageListReceived(kPen, pages(3, 27, 610, 2));
        flow.pageListReceived(kPen, pages(3, 27, 611, 1));
        flow.pageListReceived(kPen, pages(4, 27, 610, 5));
        pens.take();
    }
    OfflineNoteKey key(std::uint8_t section, std::uint32_t owner, std::uint32_t note) const
    {
        return {kPen, section, owner, note};
    }
    std::vector<bool> ticks() const
    {
        std::vector<bool> ticked;
        for (const auto& row : flow.rows())
            ticked.push_back(row.ticked);
        return ticked;
    }

    RecordingPens pens;
    std::shared_ptr<NoteInFlight> inFlight = std::make_shared<NoteInFlight>();
    // The flow takes pens and inFlight, which are declared, and so constructed, before it.
    OfflineTransferFlow flow{pens, inFlight};
};

} // namespace

TEST_F(OfflineTransferFlowTest, OnlyThePensAskedFillTheTableAndEachNoteGetsItsOwnPageCount)
{
    RecordingPens asking;
    // kOtherPen is connected but its request fails, so only kPen counts as asked.
    asking.absent = {kOtherPen};
    OfflineTransferFlow fresh(asking, inFlight);
    fresh.setConnectedPenMacList({kPen, kOtherPen});
    fresh.requestOfflineNoteLists();
    EXPECT_EQ(asking.take(), std::vector<std::string>{"noteList " + kPen});

    // A pen not asked (here: not connected) is ignored, whatever it sends.
    EXPECT_EQ(fresh.noteListReceived(kOtherPen, {{9, 9, 9}}), OfflineTransferUpdate{});
    EXPECT_EQ(fresh.pageListReceived(kOtherPen, pages(3, 27, 610, 7)), OfflineTransferUpdate{});
    EXPECT_TRUE(fresh.rows().empty());

    // A note list from an asked pen returns an update with its rows flag set, and asks for each
    // note's page list in list order.
    EXPECT_TRUE(fresh.noteListReceived(kPen, {{3, 27, 610}, {3, 27, 611}, {4, 27, 610}}).rows);
    EXPECT_EQ(asking.take(), (std::vector<std::string>{"pageList 3.27.610", "pageList 3.27.611", "pageList 4.27.610"}));
    fresh.pageListReceived(kPen, pages(4, 27, 610, 5));
    fresh.pageListReceived(kPen, pages(3, 27, 610, 2));
    fresh.pageListReceived(kPen, pages(3, 27, 610, 9));  // the first page list of a note counts
    const auto rows = fresh.rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].key, key(3, 27, 610));
    EXPECT_EQ(rows[0].pageCount, 2u);
    // No page list arrived for 3.27.611, so its count stays zero.
    EXPECT_EQ(rows[1].pageCount, 0u);
    EXPECT_EQ(rows[2].pageCount, 5u);
}

TEST_F(OfflineTransferFlowTest, TicksBelongToNotesSoReloadsAndSelectAllRequestEachNoteOnce)
{
    listThreeNotes();
    flow.setMoveAll(true);
    EXPECT_EQ(ticks(), (std::vector<bool>{true, true, true}));
    // Two reloads: the same list again and a page list.
    flow.noteListReceived(kPen, {{3, 27, 610}, {3, 27, 611}, {4, 27, 610}});
    flow.pageListReceived(kPen, pages(3, 27, 611, 1));
    pens.take();
    // Select-all still requests only the first note; the others wait their turn.
    flow.transfer();
    EXPECT_EQ(pens.take(), std::vector<std::string>{"data 3.27.610"});
    EXPECT_FALSE(flow.canTransfer());
    EXPECT_EQ(flow.transfer(), OfflineTransferUpdate{});  // one note in flight at a time
    // With both flags true each chunk finishes its note: the next note is asked for before the
    // finished one is deleted, as the recorded order shows.
    flow.chunkHandled(key(3, 27, 610), true, true);
    flow.chunkHandled(key(3, 27, 611), true, true);
    flow.chunkHandled(key(4, 27, 610), true, true);
    EXPECT_EQ(pens.take(), (std::vector<std::string>{"data 3.27.611", "delete 3.27.610", "data 4.27.610",
                                                     "delete 3.27.611", "delete 4.27.610"}));
    for (const auto& row : flow.rows()) {
        EXPECT_EQ(row.state, State::moved);
        EXPECT_FALSE(row.ticked);
        // A moved row shows 100 percent and loses its tick.
        EXPECT_EQ(row.percent, 100.0f);
    }
    EXPECT_TRUE(flow.canTransfer());
    flow.transfer();  // nothing ticked: nothing asked
    EXPECT_TRUE(pens.take().empty());
}

TEST_F(OfflineTransferFlowTest, UntickingTurnsSelectAllOffAndLeavesOutANoteWaitingItsTurn)
{
    listThreeNotes();
    flow.setMoveAll(true);
    // Unticking any row while select-all is on turns select-all off.
    flow.setTicked(1, false);
    EXPECT_FALSE(flow.isMoveAllOfflineData());
    EXPECT_EQ(ticks(), (std::vector<bool>{true, false, true}));
    flow.noteListReceived(kPen, {{3, 27, 610}, {3, 27, 611}, {4, 27, 610}});  // stays unticked
    EXPECT_EQ(ticks(), (std::vector<bool>{true, false, true}));

    flow.transfer();
    flow.setTicked(2, false);  // unticked while the first note moves
    flow.chunkHandled(key(3, 27, 610), true, true);
    pens.take();
    // Row 2 was unticked during the move, so after the first note nothing is left in flight.
    EXPECT_EQ(flow.noteInFlight(), std::nullopt);
    EXPECT_TRUE(flow.canTransfer());
    EXPECT_EQ(ticks(), (std::vector<bool>{false, false, false}));

    // Ticking a row changes nothing else; a moved row cannot be ticked again.
    EXPECT_EQ(flow.setTicked(0, true), OfflineTransferUpdate{});
    flow.setTicked(1, true);
    EXPECT_EQ(ticks(), (std::vector<bool>{false, true, false}));
    EXPECT_TRUE(pens.take().empty());
    // An out-of-range row index is ignored.
    EXPECT_EQ(flow.setTicked(7, true), OfflineTransferUpdate{});
}

TEST_F(OfflineTransferFlowTest, AFailedChunkStopsWithoutDeleteAndKeepsTheNoteTicked)
{
    listThreeNotes();
    flow.setTicked(0, true);
    flow.setTicked(1, true);
    flow.transfer();
    // While a note is in flight, its pen's chunks are admitted for that note.
    EXPECT_EQ(inFlight->admit(kPen), key(3, 27, 610));
    // A stored chunk that does not end the note changes nothing visible.
    EXPECT_EQ(flow.chunkHandled(key(3, 27, 610), true, false), OfflineTransferUpdate{});
    // The progress update names row 0, and that row now holds 40 percent.
    EXPECT_EQ(flow.progressReceived(40), OfflineTransferUpdate::ofProgress(0));
    EXPECT_EQ(flow.rows()[0].state, State::moving);
    EXPECT_EQ(flow.rows()[0].percent, 40.0f);

    // A failed chunk returns a rows update, clears the note in flight and asks for nothing more.
    EXPECT_EQ(flow.chunkHandled(key(3, 27, 610), false, false), OfflineTransferUpdate::ofRows(true));
    EXPECT_EQ(pens.take(), std::vector<std::string>{"data 3.27.610"});  // no delete, no next note
    EXPECT_EQ(inFlight->admit(kPen), std::nullopt);
    // Both ticked rows keep their ticks, so pressing again retries them.
    EXPECT_EQ(ticks(), (std::vector<bool>{true, true, false}));
    EXPECT_EQ(flow.rows()[0].state, State::waiting);
    // Late reports of the stopped note change nothing.
    EXPECT_EQ(flow.chunkHandled(key(3, 27, 610), true, true), OfflineTransferUpdate{});
    EXPECT_EQ(flow.progressReceived(100), OfflineTransferUpdate{});
    EXPECT_TRUE(pens.take().empty());

    flow.transfer();  // tried again from the same note
    EXPECT_EQ(pens.take(), std::vector<std::string>{"data 3.27.610"});
}

TEST_F(OfflineTransferFlowTest, APenGoneBeforeItsRequestStopsTheTransferUntilPressedAgain)
{
    listThreeNotes();
    flow.setTicked(2, true);
    // The pen is absent, so the data request fails and nothing is left in flight.
    pens.absent = {kPen};
    flow.transfer();
    EXPECT_EQ(flow.noteInFlight(), std::nullopt);
    EXPECT_EQ(inFlight->admit(kPen), std::nullopt);
    EXPECT_TRUE(flow.canTransfer());
    pens.absent.clear();
    flow.transfer();
    EXPECT_EQ(pens.take(), std::vector<std::string>{"data 4.27.610"});
}

TEST_F(OfflineTransferFlowTest, AfterTheSheetEndsNothingIsKeptOrAsked)
{
    listThreeNotes();
    flow.setMoveAll(true);
    flow.transfer();
    pens.take();
    // Ending drops the note in flight, so later chunks, lists and presses all return empty
    // updates.
    flow.end();
    EXPECT_EQ(inFlight->admit(kPen), std::nullopt);
    EXPECT_EQ(flow.chunkHandled(key(3, 27, 610), true, true), OfflineTransferUpdate{});
    EXPECT_EQ(flow.noteListReceived(kPen, {{1, 1, 1}}), OfflineTransferUpdate{});
    EXPECT_EQ(flow.transfer(), OfflineTransferUpdate{});
    EXPECT_TRUE(pens.take().empty());
}

TEST_F(OfflineTransferFlowTest, LosingTheSheetsPenEndsItKeepingWhatMovedAndDeletingNothingMore)
{
    listThreeNotes();
    flow.setMoveAll(true);
    flow.transfer();
    flow.chunkHandled(key(3, 27, 610), true, true);
    pens.take();
    // Another pen going away changes nothing.
    EXPECT_EQ(flow.penDisconnected(kOtherPen), OfflineTransferUpdate{});
    EXPECT_EQ(flow.noteInFlight(), key(3, 27, 611));

    // Losing the sheet's own pen ends the flow and reports the loss once.
    EXPECT_EQ(flow.penDisconnected(kPen), OfflineTransferUpdate::ofPenLost());
    EXPECT_TRUE(flow.ended());
    EXPECT_EQ(inFlight->admit(kPen), std::nullopt);
    std::vector<State> states;
    for (const auto& row : flow.rows())
        states.push_back(row.state);
    // Only the note finished before the loss counts as moved; the one in flight goes back to
    // waiting.
    EXPECT_EQ(states, (std::vector<State>{State::moved, State::waiting, State::waiting}));
    // The note in flight finishing late is neither kept nor deleted; a second loss says nothing.
    EXPECT_EQ(flow.chunkHandled(key(3, 27, 611), true, true), OfflineTransferUpdate{});
    EXPECT_EQ(flow.penDisconnected(kPen), OfflineTransferUpdate{});
    EXPECT_TRUE(pens.take().empty());
}

TEST(NoteInFlight, AdmitsChunksOfItsPenUntilOneFails)
{
    NoteInFlight inFlight;
    // Nothing is admitted until a note is set; after that, only chunks from that note's pen are.
    EXPECT_EQ(inFlight.admit(kPen), std::nullopt);
    const OfflineNoteKey note{kPen, 3, 27, 610};
    inFlight.set(note);
    EXPECT_EQ(inFlight.admit(kPen), note);
    EXPECT_EQ(inFlight.admit(kOtherPen), std::nullopt);
    // failed clears the slot only for the note it holds; setting the same note again admits it
    // once more.
    inFlight.failed({kPen, 3, 27, 611});  // another note: no effect
    EXPECT_EQ(inFlight.admit(kPen), note);
    inFlight.failed(note);
    EXPECT_EQ(inFlight.admit(kPen), std::nullopt);
    inFlight.set(note);
    EXPECT_EQ(inFlight.admit(kPen), note);
}
