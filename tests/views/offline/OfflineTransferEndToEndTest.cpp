// Whole transfers: a scripted pen's notes through the real parser, hub, flow and sheet into a
// temporary database.
#include "OfflineSheetFixture.h"

#include "fakes/PenPackets.h"
#include "pen/parser/PenRequests.h"
#include "shell/Localization.h"
#include "store/DBFunctionForQuorvel.h"
#include "store/records/Objects.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTest>

#include <algorithm>

using namespace quorvel;
using namespace quorvel::views;
using namespace quorvel::views::test;
using fakes::StoredDot;
using fakes::StoredNote;
using fakes::StoredStroke;

namespace {

// Builds a stored note in owner 27 with one stroke per entry of pages, each stroke carrying three
// dots whose values vary with the dot index and the page.
StoredNote note(std::uint8_t section, std::uint32_t number, std::vector<std::uint32_t> pages)
{
    StoredNote made{section, 27, number, {}};
    // Section and number offset each note's start time, so no two notes share one: note(3, 610)
    // starts 910000 ms past the base and note(4, 610) 1010000 ms past it; each stroke lasts 700 ms
    // and the next starts 1000 ms later.
    std::int64_t time = 1718000000000 + section * 100000 + number * 1000;
    for (std::uint32_t page : pages) {
        StoredStroke stroke{page, time, time + 700, 0, 0xFF3366CC, {}};
        for (std::uint16_t d = 0; d < 3; ++d)
            stroke.dots.push_back({static_cast<std::uint8_t>(d + 4), static_cast<std::uint16_t>(100 + d),
                                   static_cast<std::uint16_t>(10 + page), 25, static_cast<std::uint16_t>(20 + d), 50,
                                   false});
        made.strokes.push_back(stroke);
        time += 1000;
    }
    return made;
}

// The three notes of the pen: two share their note number in different sections.
std::vector<StoredNote> threeNotes()
{
    // Repeated pages count once: {1, 2, 2, 1} gives two pages, {5} one and {1, 2, 3} three, with 4
    // + 1 + 3 = 8 strokes in all.
    return {note(3, 610, {1, 2, 2, 1}), note(3, 611, {5}), note(4, 610, {1, 2, 3})};
}

// What the pen heard of the transfer, in order: data requests, acknowledgements and deletions.
std::vector<std::string> transferTraffic(const fakes::FakePen& pen)
{
    std::vector<std::string> traffic;
    for (const pen::Bytes& request : pen.receivedRequests()) {
        // Empty requests carry no kind byte and are skipped.
        if (request.empty())
            continue;
        const auto word = [&](std::size_t at) {
            // An address word packs the section into its top byte and the owner into the low 24
            // bits; the note number follows in the next four bytes, giving text such as
            // "3.27.610".
            const std::uint32_t address = pen::readUInt32LE(request, at);
            return std::to_string(address >> 24) + "." + std::to_string(address & 0xFFFFFF) + "."
                   + std::to_string(pen::readUInt32LE(request, at + 4));
        };
        // The first byte picks the label; for the acknowledgement a zero second byte means
        // success; for a deletion the address is cut back to section.owner and the note read at
        // offset 8 is shown in brackets.
        if (request[0] == 0x23)
            traffic.push_back("data " + word(5));
        else if (request[0] == 0xA4)
            traffic.push_back(request[1] == 0 ? "ack success" : "ack fail");
        else if (request[0] == 0x25)
            traffic.push_back("delete " + word(3).substr(0, word(3).rfind('.')) + " ["
                              + std::to_string(pen::readUInt32LE(request, 8)) + "]");
    }
    return traffic;
}

std::vector<store::ExtensionStrokeData> storedStrokes()
{
    // Sorting by dataNumber is what lets the first test find the last note's three strokes at
    // indexes 5 to 7.
    return store::objects<store::ExtensionStrokeData>(*store::defaultDatabase()).sorted("dataNumber").list();
}

using OfflineTransferEndToEnd = OfflineSheetFixture;

} // namespace

TEST_F(OfflineTransferEndToEnd, SelectAllMovesEveryNoteOnceInTheWireOrderAndStoresEveryStroke)
{
    // With two strokes per chunk the notes' 4, 1 and 3 strokes go out in two, one and two chunks:
    // five acknowledgements in all.
    const auto stored = connectPen(threeNotes(), {.strokesPerChunk = 2, .zip = true});
    openSheet(services());
    // Page counts arrive after the note list, so the wait is for all three rows to have nonzero
    // counts, not just for three rows.
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] {
        const auto shown = rows();
        return shown.size() == 3 && shown[0].pageCount && shown[1].pageCount && shown[2].pageCount;
    }));
    // Both notes 610 show their own page counts.
    EXPECT_EQ(rows()[0].pageCount, 2u);
    EXPECT_EQ(rows()[1].pageCount, 1u);
    EXPECT_EQ(rows()[2].pageCount, 3u);

    QTest::mouseClick(sheet->findChild<QCheckBox*>("selectAllOfflineDataButton"), Qt::LeftButton);
    // Two reloads of the table: the pen's list again, twice.
    parser->requestOfflineNoteList();
    parser->requestOfflineNoteList();
    // The ticks must survive both reloads, since ticks belong to notes rather than to table
    // positions.
    settle();
    for (const auto& row : rows())
        EXPECT_TRUE(row.ticked);

    auto* transfer = sheet->findChild<QPushButton*>("offlineDataTransferButton");
    QTest::mouseClick(transfer, Qt::LeftButton);
    EXPECT_FALSE(transfer->isEnabled());  // a note is in flight
    // The third deletion is the last request; settle then lets any trailing acknowledgements reach
    // the pen.
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return stored->deletions().size() == 3; }));
    settle();

    // Each note's chunks (two, one, two) are acknowledged before the next note is asked for, and that
    // request goes out before the finished note is deleted. A chunk of the next note may be
    // acknowledged while the deletion is on its way.
    const auto traffic = transferTraffic(*pen);
    std::vector<std::string> requests;
    std::vector<std::size_t> acksBeforeRequest;
    std::size_t acks = 0;
    // Splits the traffic into its non-acknowledgement entries, recording how many successes
    // preceded each of them.
    for (const auto& word : traffic) {
        if (word == "ack success") {
            ++acks;
            continue;
        }
        requests.push_back(word);
        acksBeforeRequest.push_back(acks);
    }
    EXPECT_EQ(requests, (std::vector<std::string>{"data 3.27.610", "data 3.27.611", "delete 3.27 [610]", "data 4.27.610",
                                                  "delete 3.27 [611]", "delete 4.27 [610]"}));
    // Index 1 is the second note's request, after note 610's two chunks; index 3 is section 4's
    // request, after 2 + 1; index 5 is the last deletion, after all five.
    EXPECT_EQ(acksBeforeRequest[1], 2u);
    EXPECT_EQ(acksBeforeRequest[3], 3u);
    EXPECT_EQ(acksBeforeRequest[5], 5u);
    EXPECT_EQ(acks, 5u);
    EXPECT_EQ(std::count(traffic.begin(), traffic.end(), "ack fail"), 0);
    EXPECT_TRUE(stored->notes().empty());
    for (const auto& row : rows()) {
        EXPECT_EQ(row.state, OfflineNoteRow::State::moved);
        EXPECT_FALSE(row.ticked);
    }
    EXPECT_TRUE(transfer->isEnabled());
    EXPECT_TRUE(alerts->shown().empty());

    const auto strokes = storedStrokes();
    // Eight strokes: 4 + 1 + 3, each stored exactly once.
    ASSERT_EQ(strokes.size(), 8u);
    const StoredNote last = threeNotes()[2];
    for (std::size_t k = 0; k < last.strokes.size(); ++k) {
        SCOPED_TRACE(k);
        const auto& stroke = strokes[5 + k];
        const StoredStroke& sent = last.strokes[k];
        // The stored note info joins section, owner, note and page with underscores, for example
        // "4_27_610_1".
        EXPECT_EQ(stroke.noteInfo, "4_27_610_" + std::to_string(sent.pageId));
        EXPECT_EQ(stroke.mac, kPen);
        EXPECT_EQ(stroke.account, "Guest");
        EXPECT_EQ(stroke.penTipColor, 4278190080);
        EXPECT_FALSE(stroke.isSynchronized);
        EXPECT_EQ(stroke.ombrithJsonStr, "");
        EXPECT_EQ(stroke.startTimeMilliSec, std::to_string(sent.downTime));
        EXPECT_EQ(stroke.endTimeMilliSec, std::to_string(sent.upTime));
        EXPECT_EQ(stroke.writingTime, "700");
        ASSERT_EQ(stroke.dotInfo.size(), sent.dots.size());
        for (std::size_t d = 0; d < sent.dots.size(); ++d) {
            const auto& dot = stroke.dotInfo[d];
            EXPECT_EQ(dot.nTimeDelta, sent.dots[d].timeDelta);
            // The stored coordinate is the whole part plus the hundredths, such as 100 + 25 × 0.01
            // = 100.25.
            EXPECT_FLOAT_EQ(dot.x, sent.dots[d].x + sent.dots[d].xHundredths * 0.01f);
            EXPECT_FLOAT_EQ(dot.y, sent.dots[d].y + sent.dots[d].yHundredths * 0.01f);
            EXPECT_EQ(dot.xtilt, 90);
            EXPECT_GT(dot.force, 0.0f);
        }
        EXPECT_FALSE(stroke.dotContainerRectStr.empty());
    }
}

TEST_F(OfflineTransferEndToEnd, AStoreFailingOnTheSecondChunkStopsWithoutDeleteAndTheNoteStaysTicked)
{
    const auto stored = connectPen(threeNotes());
    PenOfflineDataTransferServices made = services();
    auto chunks = std::make_shared<std::atomic<int>>(0);
    // The counter is shared and atomic, since chunks are stored on the parsing queue; only the
    // second call fails, and because && short-circuits that chunk never reaches storeOfflineChunk.
    made.storeChunk = [chunks](const pen::OffLineData& chunk, const OfflineNoteKey& note) {
        return ++*chunks != 2 && storeOfflineChunk(chunk, note);
    };
    openSheet(std::move(made));
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return rows().size() == 3; }));
    sheet->session().setTicked(0, true);
    sheet->session().setTicked(1, true);
    sheet->offlineDataTransferButtonAction();
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return !alerts->shown().empty(); }));
    settle();

    // One success for the first chunk, a failure for the second, and then neither a next-note
    // request nor a deletion.
    EXPECT_EQ(transferTraffic(*pen), (std::vector<std::string>{"data 3.27.610", "ack success", "ack fail"}));
    EXPECT_TRUE(stored->deletions().empty());
    EXPECT_EQ(alerts->messages(), QStringList{shell::localized("OfflineData_saveFailed")});
    EXPECT_TRUE(rows()[0].ticked);
    // The failed note goes back to waiting and keeps its tick, so the button retries it.
    EXPECT_EQ(rows()[0].state, OfflineNoteRow::State::waiting);
    EXPECT_TRUE(sheet->findChild<QPushButton*>("offlineDataTransferButton")->isEnabled());
    EXPECT_EQ(storedStrokes().size(), 2u);  // the first chunk's

    // Moved again: the strokes stored the first time are not stored twice.
    sheet->offlineDataTransferButtonAction();
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return stored->deletions().size() == 2; }));
    // 5 = note 610's four strokes plus note 611's one, so the two kept from the failed run were
    // not stored a second time.
    EXPECT_EQ(storedStrokes().size(), 5u);
}

TEST_F(OfflineTransferEndToEnd, AChunkAfterCancelIsNotStored)
{
    connectPen({});
    // This pen sends nothing by itself when asked for a note: the test sends its chunk.
    pen->onRequest(pen::CMD::REQ1_OFFLINE_DATA, std::vector<pen::Bytes>{});
    openSheet(services());
    settle();  // the pen's own (empty) list first
    // Feeds a note list straight into the session so that a row exists without the pen listing
    // anything.
    sheet->session().noteListReceived(kPen, {{3, 27, 610}});
    sheet->session().setTicked(0, true);
    sheet->offlineDataTransferButtonAction();
    QTest::mouseClick(sheet->findChild<QPushButton*>("cancelButton"), Qt::LeftButton);
    // Cancelling ends the flow at once, while the request for the note is still unanswered.
    EXPECT_TRUE(sheet->session().flow().ended());

    const StoredNote late = note(3, 610, {1});
    // The chunk arrives after the end, so the pen is told it failed and none of its strokes are
    // stored.
    pen->sendUnsolicited({fakes::storedNoteChunk(late, late.strokes, 4, 2, false)});
    settle();
    EXPECT_EQ(transferTraffic(*pen), (std::vector<std::string>{"data 3.27.610", "ack fail"}));
    EXPECT_TRUE(storedStrokes().empty());
}

TEST_F(OfflineTransferEndToEnd, APenLostAfterOneOfThreeNotesKeepsAndDeletesThatNoteAloneAndEndsTheSheet)
{
    // The pen answers the first note it is asked for and then falls silent.
    const auto stored = connectPen(threeNotes(), {.notesBeforeSilence = 1});
    openSheet(services());
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return rows().size() == 3; }));
    sheet->session().setMoveAll(true);
    sheet->offlineDataTransferButtonAction();
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return stored->deletions().size() == 1; }));
    settle();
    ASSERT_TRUE(sheet->isVisible());  // the second note is asked for, and the pen says nothing

    hub->penDisconnected(kPen);  // what the program does when the pen's link goes down
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return !alerts->shown().empty(); }));
    settle();

    // The sheet may either delete itself or just hide once the pen is lost; either passes.
    EXPECT_TRUE(sheet.isNull() || !sheet->isVisible());
    EXPECT_EQ(alerts->messages(), QStringList{shell::localized("OfflineData_penLost")});
    // Only the first note, fully moved, is deleted; the other two stay on the pen.
    EXPECT_EQ(stored->deletions(), (std::vector<fakes::FakePenStoredNotes::Deletion>{{3, 27, {610}}}));
    EXPECT_EQ(stored->notes().size(), 2u);
    EXPECT_EQ(transferTraffic(*pen).back(), "delete 3.27 [610]");
    const auto strokes = storedStrokes();
    // The four strokes are all note 610's, so nothing of the note in flight was kept.
    ASSERT_EQ(strokes.size(), 4u);
    for (const auto& stroke : strokes)
        EXPECT_TRUE(stroke.noteInfo.starts_with("3_27_610_")) << stroke.noteInfo;
}
