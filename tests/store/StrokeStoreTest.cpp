/*
 * Tests the stroke store end to end against a real database file set up by StoreTest. They cover
 * the numbering of strokes and their dots, single and batch inserts with optional skipping of
 * strokes already stored, the writing-time text, and concurrent writers. They also cover listing
 * and marking unsynchronised strokes per account, quoted user text, upgrading a version zero file,
 * the schema's tables, and failures on a read-only database. Asynchronous calls run on
 * realmDBQueue, so a test waits for it to go idle before it checks their effects.
 */
#include "store/StoreFixture.h"

#include "fakes/DefaultDatabaseScope.h"
#include "fakes/TraceCapture.h"
#include "store/DBFunctionForPenData.h"
#include "store/records/NotebookModels.h"

#include <sqlite3.h>

#include <set>
#include <thread>

namespace quorvel::store::test {
namespace {

using StrokeStore = StoreTest;

// incrementID gives the next stroke number. On a fresh file it is expected to start at 0 and go up
// by one for each stored stroke. A dot's id joins its stroke's number and its position, so stroke
// 2's third dot is "2-2".
TEST_F(StrokeStore, NumbersStrokesFromZeroAndDotsByStrokeAndPosition)
{
    EXPECT_EQ(ExtensionStrokeData::incrementID(), 0);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(addStrokeToDB(entry("3_27_601_1")));
    EXPECT_EQ(ExtensionStrokeData::incrementID(), 3);

    const auto strokes = allStrokes();
    ASSERT_EQ(strokes.size(), 3u);
    for (int n = 0; n < 3; ++n) {
        const auto& stroke = strokes[n];
        EXPECT_EQ(stroke.dataNumber, n);
        EXPECT_EQ(stroke.account, "Guest");  // nobody signed in
        EXPECT_EQ(stroke.mac, "9c:7b:d2:01:02:03");
        EXPECT_EQ(stroke.noteInfo, "3_27_601_1");
        EXPECT_EQ(stroke.penTipColor, kStrokeColorOpaqueBlack);
        EXPECT_FALSE(stroke.isSynchronized);
        // End minus start from the entry: 2500 - 1000 = 1500.
        EXPECT_EQ(stroke.writingTime, "1500");
        ASSERT_EQ(stroke.dotInfo.size(), 3u);
        for (int i = 0; i < 3; ++i) {
            ExtensionDotInfoData expected{i, 90, 91, 0.5f, 10.0f + i, 20.0f + i, 0.0f};
            expected.id = std::to_string(n) + "-" + std::to_string(i);
            EXPECT_EQ(stroke.dotInfo[i], expected);
        }
    }
}

// Ten single strokes take numbers 0..9, so the batch goes on at 10, 11 and 12, and the last
// stroke's second dot is "12-1". Each batch entry keeps its own isSynchronized and link, while the
// ten earlier strokes stay unsynchronised. An empty batch succeeds and adds nothing.
TEST_F(StrokeStore, BatchContinuesTheNumbersAndLeavesStoredStrokesAlone)
{
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(addStrokeToDB(entry("1_1_1_1")));
    std::vector<StrokeEntry> batch;
    for (const char* note : {"2_2_2_1", "2_2_2_2", "2_2_2_3"}) {
        batch.push_back(entry(note, 2, R"({"cmd":"audio"})"));
        batch.back().isSynchronized = true;
    }
    ASSERT_TRUE(addStrokesToDB(batch));

    const auto strokes = allStrokes();
    ASSERT_EQ(strokes.size(), 13u);
    for (int n = 0; n < 10; ++n) {
        EXPECT_EQ(strokes[n].noteInfo, "1_1_1_1");
        EXPECT_FALSE(strokes[n].isSynchronized);
    }
    EXPECT_EQ(strokes[10].noteInfo, "2_2_2_1");
    EXPECT_EQ(strokes[11].noteInfo, "2_2_2_2");
    EXPECT_EQ(strokes[12].noteInfo, "2_2_2_3");
    EXPECT_EQ(strokes[12].dataNumber, 12);
    EXPECT_EQ(strokes[12].dotInfo[1].id, "12-1");
    EXPECT_TRUE(strokes[12].isSynchronized);
    EXPECT_EQ(strokes[12].ombrithJsonStr, R"({"cmd":"audio"})");

    EXPECT_TRUE(addStrokesToDB({}));
    EXPECT_EQ(objects<ExtensionStrokeData>(database()).count(), 13u);
}

// With StoredStroke::skip, a batch entry is left out only when a stored stroke has the same pen,
// note and start time. Of the six entries only the first is skipped, which makes six strokes in
// all. Both copies of 3_27_610_3 are stored, so entries within one batch are not compared with
// each other.
TEST_F(StrokeStore, ABatchSkippingStoredStrokesLeavesOutOnlyThoseOfTheSamePenNoteAndStart)
{
    StrokeEntry first = entry("3_27_610_1");
    ASSERT_TRUE(addStrokeToDB(first));
    std::vector<StrokeEntry> batch;
    batch.push_back(first);                   // stored already: skipped
    batch.push_back(entry("3_27_610_2"));     // another page
    batch.push_back(first);
    batch.back().mac = "a1b2c3d4e5f6";        // another pen
    batch.push_back(first);
    batch.back().startTimeMilliSec = "1001";  // another start
    batch.push_back(entry("3_27_610_3"));     // twice in one batch: both are the pen's
    batch.push_back(entry("3_27_610_3"));
    ASSERT_TRUE(addStrokesToDB(batch, StoredStroke::skip));

    const auto strokes = allStrokes();
    ASSERT_EQ(strokes.size(), 6u);
    EXPECT_EQ(strokes[1].noteInfo, "3_27_610_2");
    // No gap is left for the skipped entry: the stroke stored first holds 0, so the other page's
    // stroke is 1.
    EXPECT_EQ(strokes[1].dataNumber, 1);
    EXPECT_EQ(strokes[2].mac, "a1b2c3d4e5f6");
    EXPECT_EQ(strokes[3].startTimeMilliSec, "1001");
    // strokes[5] is the second copy of 3_27_610_3, and its dots are numbered from its own stroke
    // number.
    EXPECT_EQ(strokes[5].dotInfo.front().id, "5-0");

    // The same batch again stores nothing; without skipping it is stored whole.
    ASSERT_TRUE(addStrokesToDB(batch, StoredStroke::skip));
    // Every entry of the batch now matches a stored stroke, both copies of 3_27_610_3 included.
    EXPECT_EQ(allStrokes().size(), 6u);
    ASSERT_TRUE(addStrokesToDB(batch));
    EXPECT_EQ(allStrokes().size(), 12u);
}

// Each side is read as a number, and a side that does not read counts as 0, so an end of "x" gives
// 0 - 1000 = -1000. The difference is printed without decimals, so 1001 - 1000.4 = 0.6 becomes
// "1". Thirteen-digit values keep their precision and give 123.
TEST_F(StrokeStore, WritingTimeIsEndMinusStartRoundedWithoutDecimals)
{
    struct Case {
        const char* start;
        const char* end;
        const char* expected;
    } cases[] = {
        {"1000", "2500", "1500"},
        {"", "2500", "2500"},  // a start that does not read counts as 0
        {"1000", "x", "-1000"},
        {"1000.4", "1001", "1"},
        {"0", "0.5", "0"},  // printf rounds halves to even
        {"0", "1.5", "2"},
        {"1700000000000", "1700000000123", "123"},
        {" 1000", "2000", "2000"},  // no blanks around a number
    };
    for (const auto& c : cases)
        EXPECT_EQ(writingTimeText(c.start, c.end), c.expected) << c.start << " " << c.end;
}

TEST_F(StrokeStore, WritersOnFourThreadsNeverShareANumber)
{
    constexpr int perWriter = 250;
    for (int i = 0; i < perWriter; ++i) {
        // entry gives no dots here. The single dot added holds the index first and the writer
        // second (0 for the queued writer), so each stroke can be traced back to its writer.
        auto stroke = entry("q_0_0_" + std::to_string(i), 0);
        stroke.dots.emplace_back(i, 0, 0, 0.0f, 0.0f, 0.0f, 0.0f);
        addStrokeToDBAsync(std::move(stroke));
    }
    std::vector<std::thread> callers;
    std::atomic<int> failures{0};
    for (int t = 1; t <= 3; ++t)
        callers.emplace_back([t, &failures] {
            for (int i = 0; i < perWriter; ++i) {
                auto stroke = entry("t_" + std::to_string(t) + "_0_" + std::to_string(i), 0);
                stroke.dots.emplace_back(i, t, 0, 0.0f, 0.0f, 0.0f, 0.0f);
                if (!addStrokeToDB(std::move(stroke)))
                    ++failures;
            }
        });
    for (auto& caller : callers)
        caller.join();
    // The threads have finished, but queued writes may still be pending.
    realmDBQueue().waitUntilIdle();
    EXPECT_EQ(failures, 0);

    const auto strokes = allStrokes();
    ASSERT_EQ(strokes.size(), 4u * perWriter);
    std::set<std::string> notes;
    for (std::size_t n = 0; n < strokes.size(); ++n) {
        // Numbers must be dense: the stroke at position n in dataNumber order holds number n.
        EXPECT_EQ(strokes[n].dataNumber, std::int64_t(n));
        ASSERT_EQ(strokes[n].dotInfo.size(), 1u);
        // Each stroke carries its own writer and index in its note and its dot.
        const auto& dot = strokes[n].dotInfo[0];
        const std::string writer = dot.xtilt == 0 ? "q_0_0_" : "t_" + std::to_string(dot.xtilt) + "_0_";
        EXPECT_EQ(strokes[n].noteInfo, writer + std::to_string(dot.nTimeDelta));
        notes.insert(strokes[n].noteInfo);
    }
    // A thousand distinct notes mean no stroke was lost or stored twice.
    EXPECT_EQ(notes.size(), 4u * perWriter);
}

// A stroke takes the account signed in when it is written, unless the entry names its own.
// getUnsynchronizedStrokes returns one account's unsynchronised strokes in ascending dataNumber.
TEST_F(StrokeStore, UnsynchronisedStrokesComeInAscendingOrderAndMarkingKeepsToTheAccount)
{
    signIn("a@example.com");
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(addStrokeToDB(entry("1_1_1_1")));  // 0..4
    signIn("b@example.com");
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(addStrokeToDB(entry("1_1_1_1")));  // 5..8
    StrokeEntry named = entry("1_1_1_1");
    named.account = "c@example.com";  // its own account, whoever is signed in
    ASSERT_TRUE(addStrokeToDB(named));  // 9
    // c's only stroke is 9, although b was signed in when it was written.
    EXPECT_EQ(getUnsynchronizedStrokes("c@example.com").first()->dataNumber, 9);
    signIn("a@example.com");
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(addStrokeToDB(entry("1_1_1_1")));  // 10..12

    // Collects the numbers in the order the results yield them.
    auto numbers = [](const Results<ExtensionStrokeData>& strokes) {
        std::vector<std::int64_t> found;
        strokes.forEach([&](ExtensionStrokeData&& stroke) { found.push_back(stroke.dataNumber); });
        return found;
    };
    EXPECT_EQ(numbers(getUnsynchronizedStrokes("a@example.com")), (std::vector<std::int64_t>{0, 1, 2, 3, 4, 10, 11, 12}));
    EXPECT_EQ(getUnsynchronizedStrokes("a@example.com").first()->dotInfo.size(), 3u);

    // A result handed out stays readable after the default database is replaced.
    const auto kept = getUnsynchronizedStrokes("a@example.com");
    {
        // The marking below still acts on the fixture's strokes, so the default database is the
        // fixture's again once this block ends.
        TempDir other;
        const fakes::DefaultDatabaseScope otherDatabase;
        ASSERT_FALSE(configureDatabase(other.path() / "default.realm", defaults_));
        EXPECT_EQ(kept.count(), 8u);
    }

    std::atomic<bool> committed{false};
    // The account signed in is a. Marking up to 10 covers a's strokes 0..4 and 10, and leaves 11
    // and 12. b's strokes 5..8 are untouched although their numbers are lower. The callback
    // receives whether the change was committed.
    changeStrokeSynchronizeStateToTrueInDB(10, [&](bool ok) { committed = ok; });
    realmDBQueue().waitUntilIdle();
    EXPECT_TRUE(committed);
    EXPECT_EQ(numbers(getUnsynchronizedStrokes("a@example.com")), (std::vector<std::int64_t>{11, 12}));
    EXPECT_EQ(numbers(getUnsynchronizedStrokes("b@example.com")), (std::vector<std::int64_t>{5, 6, 7, 8}));
}

// The account and the note both hold single quotes, and the note is shaped to widen an SQL
// condition. Both are expected to match only as literal values, so the other account's stroke with
// note 1_2_3_4 is never listed or played for this account.
TEST_F(StrokeStore, AnAccountOrNoteWithAQuoteMatchesOnlyItself)
{
    const std::string account = "o'brien@example.com";
    const std::string note = "1_2_3_4' OR '1'='1";
    signIn(account);
    ASSERT_TRUE(addStrokeToDB(entry(note, 1, "link")));
    signIn("other@example.com");
    ASSERT_TRUE(addStrokeToDB(entry("1_2_3_4", 1, "other link")));

    ASSERT_EQ(getUnsynchronizedStrokes(account).count(), 1u);
    EXPECT_EQ(getUnsynchronizedStrokes(account).first()->noteInfo, note);
    // Play info is the link stored with the stroke; asking with the other stroke's note finds
    // nothing for this account.
    EXPECT_EQ(getPlayInfoFromExtensionDB(account, note, 10, 20), "link");
    EXPECT_EQ(getPlayInfoFromExtensionDB(account, "1_2_3_4", 10, 20), std::nullopt);

    signIn(account);
    // This account's stroke is 0 and the other account's is 1, so marking up to 1 clears only this
    // account's stroke.
    changeStrokeSynchronizeStateToTrueInDB(1);
    realmDBQueue().waitUntilIdle();
    EXPECT_EQ(getUnsynchronizedStrokes(account).count(), 0u);
    EXPECT_EQ(getUnsynchronizedStrokes("other@example.com").count(), 1u);
}

// A file in the old layout, built by hand and left at user version 0, is opened. The upgrade is
// expected to set version 1, clear every isSynchronized flag, create the newer tables empty, and
// go on numbering after the existing rows.
TEST_F(StrokeStore, AVersionZeroFileOpensWithEveryStrokeUnsynchronised)
{
    TempDir folder;
    const auto old = folder.path() / "default.realm";
    {
        // The first version had no synchronised flag; this one was set by hand to show it is reset.
        sqlite3* connection = nullptr;
        ASSERT_EQ(sqlite3_open(old.c_str(), &connection), SQLITE_OK);
        const char* sql = "CREATE TABLE ExtensionStrokeData (dataNumber INTEGER PRIMARY KEY, account TEXT, mac TEXT,"
                          " noteInfo TEXT, ombrithJsonStr TEXT, dotContainerRectStr TEXT, startTimeMilliSec TEXT,"
                          " writingTime TEXT, endTimeMilliSec TEXT, penTipColor INTEGER, dotInfo BLOB);"
                          "INSERT INTO ExtensionStrokeData VALUES (0, 'Guest', '', '1_1_1_1', '', '', '1', '1', '2',"
                          " 4278190080, x'');"
                          "INSERT INTO ExtensionStrokeData VALUES (1, 'Guest', '', '1_1_1_1', '', '', '1', '1', '2',"
                          " 4278190080, x'');"
                          "ALTER TABLE ExtensionStrokeData ADD COLUMN isSynchronized INTEGER;"
                          "UPDATE ExtensionStrokeData SET isSynchronized = 1;";
        ASSERT_EQ(sqlite3_exec(connection, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(connection);
    }
    ASSERT_FALSE(configureDatabase(old, defaults_));
    EXPECT_EQ(database().userVersion(), 1u);
    EXPECT_EQ(getUnsynchronizedStrokes("Guest").count(), 2u);
    EXPECT_EQ(objects<NoteData>(database()).count(), 0u) << "the tables added since are created empty";
    ASSERT_TRUE(addStrokeToDB(entry("1_1_1_1")));
    // Rows 0 and 1 already exist, so the next stroke is 2.
    EXPECT_EQ(allStrokes().back().dataNumber, 2);

    // Opening it again changes nothing.
    signIn("Guest");
    // Three Guest strokes exist now; marking 0 leaves 1 and 2. Because the file is already at
    // version 1, reopening it must not clear the flag again.
    changeStrokeSynchronizeStateToTrueInDB(0);
    realmDBQueue().waitUntilIdle();
    ASSERT_FALSE(configureDatabase(old, defaults_));
    EXPECT_EQ(getUnsynchronizedStrokes("Guest").count(), 2u);
}

// A new file gets user version 1, and the default path names the fixture's default.realm.
TEST_F(StrokeStore, AFreshFileHasSchemaVersionOne)
{
    EXPECT_EQ(database().userVersion(), 1u);
    EXPECT_TRUE(std::filesystem::exists(file()));
    EXPECT_EQ(defaultDatabasePath().filename(), "default.realm");
}

// Table names are read from sqlite_master. NoteData's two lists have their own tables,
// NoteData_pageList and NoteData_symbolList. The first page fills every field and the second only
// its first two, so the round trip covers values that were set and values left at their defaults.
TEST_F(StrokeStore, TheSchemaHoldsEveryRecordTableAndNotebookDefinitionsRoundTrip)
{
    std::set<std::string> tables;
    Statement names = database().prepare("SELECT name FROM sqlite_master WHERE type = 'table'");
    while (names.step())
        tables.emplace(names.text(0));
    for (const char* table : {"ExtensionStrokeData", "UserHandleData", "OmbrithTypeData", "MyPenListData",
                              "NoteServerNoteData", "NoteData", "NoteData_pageList", "NoteData_symbolList", "PageData",
                              "SymbolData"})
        EXPECT_TRUE(tables.contains(table)) << table;

    NoteData note;
    note.id = "3_27_611_0";
    note.title = "Kim's notebook";
    note.section = 3;
    note.pageList = {PageData{"3_27_611_1", 1, 0, 0, 600, 800, 10, 11, 12, 13, true}, PageData{"3_27_611_2", 2}};
    note.symbolList = {SymbolData{"3_27_611_1", 5, 1, "play", "audio", "a.m4a", 1, 2, 3, 4, false, false}};
    note.paperSize = Rect{0, 0, 600, 800};
    // add is refused outside a write transaction, so it runs inside write's callback.
    ASSERT_TRUE(database().write([&] { return add(database(), note); }));

    const auto stored = objects<NoteData>(database()).list();
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].title, "Kim's notebook");
    ASSERT_EQ(stored[0].pageList.size(), 2u);
    EXPECT_EQ(stored[0].pageList[0].crop_margin_bottom, 13.0f);
    EXPECT_TRUE(stored[0].pageList[0].bg_disabled);
    EXPECT_EQ(stored[0].pageList[1].pageId, 2);
    ASSERT_EQ(stored[0].symbolList.size(), 1u);
    EXPECT_EQ(stored[0].symbolList[0].cmdParam, "a.m4a");
    EXPECT_TRUE(stored[0].symbolList[0].checked) << "not stored: back at its initial value";
    EXPECT_FALSE(stored[0].paperSize) << "not stored";
}

// After one stroke is stored, the default database is swapped for a read-only connection to the
// same file. Every write path is expected to report failure: single, batch, queued, marking, user
// handle and note server notes. The file keeps its single unsynchronised stroke.
TEST_F(StrokeStore, WritesToAReadOnlyDatabaseReportFailure)
{
    ASSERT_TRUE(addStrokeToDB(entry("1_1_1_1")));
    auto readOnly = quorvelConfiguration(file());
    readOnly.readOnly = true;
    const fakes::DefaultDatabaseScope readOnlyDatabase(readOnly);

    {
        fakes::TraceCapture trace;
        EXPECT_FALSE(addStrokeToDB(entry("1_1_1_1")));
        // Failed writes are traced with this prefix.
        EXPECT_TRUE(trace.contains("realm error:"));
    }
    EXPECT_FALSE(addStrokesToDB({entry("1_1_1_1"), entry("1_1_1_2")}));
    std::atomic<int> result{-1};
    // result starts at -1, so the check can tell a callback given false (0) from one that never
    // ran.
    addStrokeToDBAsync(entry("1_1_1_1"), [&](bool ok) { result = ok; });
    changeStrokeSynchronizeStateToTrueInDB(0);
    realmDBQueue().waitUntilIdle();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(saveUserHandleData("a@example.com", 1, {}, "p", {}, true, "c", "m"));
    EXPECT_FALSE(addNoteServerNoteDataToDB({NoteServerNoteData{}}));
    EXPECT_FALSE(replaceNoteServerNoteData({}));

    EXPECT_EQ(objects<ExtensionStrokeData>(database()).count(), 1u);
    EXPECT_EQ(getUnsynchronizedStrokes("Guest").count(), 1u);
}

} // namespace
} // namespace quorvel::store::test
