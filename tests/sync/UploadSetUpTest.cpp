// The set-up of a run's stroke upload from a temp database, and the store reads it rests on.
#include "sync/UploadFixture.h"

#include "sync/core/CreationDate.h"

namespace quorvel::sync::test {
namespace {

// Run lengths, so a case can compare how its strokes were split.
std::vector<std::size_t> runSizes(const std::vector<SendingElement>& elements)
{
    std::vector<std::size_t> sizes;
    for (const auto& element : elements)
        sizes.push_back(element.dataNumbers.size());
    return sizes;
}

TEST_F(UploadTest, PagesOfTheStoreGiveElementsOfFiveHundredDatedByTheirOwnEarliestStroke)
{
    // With no strokes the last number is 0 and nothing is to be sent.
    const SynchronizeData none = setUpSynchronizeData(kAccount, errorSink());
    EXPECT_EQ(none.lastSynchronizeStrokeDataNumber, 0);
    EXPECT_TRUE(makeInkServerSendingData(none.strokesInPage).empty());

    struct Case {
        int strokes;
        std::vector<std::size_t> runs;
    };
    // At most 500 strokes per element: 500 gives one run, 501 gives 500 and 1, and 1234 gives 500,
    // 500 and 234.
    for (const Case& c : std::vector<Case>{{500, {500}}, {501, {500, 1}}, {1234, {500, 500, 234}}}) {
        // Strokes from the previous case are marked synchronised first, so each case counts only
        // its own. Marking runs on the DB queue, hence the wait.
        store::markStrokesSynchronized(kAccount, unsynchronized());
        store::realmDBQueue().waitUntilIdle();
        storeStrokes(c.strokes, "3_27_601_1", kAccount, 1);
        const SynchronizeData data = setUpSynchronizeData(kAccount, errorSink());
        // The last number is the highest data number in the store.
        EXPECT_EQ(data.lastSynchronizeStrokeDataNumber, allStrokes().back().dataNumber);
        const auto elements = makeInkServerSendingData(data.strokesInPage);
        EXPECT_EQ(runSizes(elements), c.runs) << c.strokes;
        // For 1234 strokes, run 2 holds 234, so last = 1000 + 233 = 1233 and its date comes from
        // 1618846245123 - 1233000.
        for (std::size_t run = 0; run < elements.size(); ++run) {
            // Start times fall stroke by stroke: a run's earliest is its last.
            const std::size_t last = run * 500 + elements[run].dataNumbers.size() - 1;
            EXPECT_EQ(elements[run].createDate, creationDateText(1618846245123.0 - double(last) * 1000)) << run;
        }
    }
}

TEST_F(UploadTest, OnlyTheAskedAccountsStrokesAreTakenPagesInTheOrderOfTheirFirstStroke)
{
    // Numbers by insertion: 0 on page _2, 1 and 2 for Guest on _9, 3 and the linked stroke 4 on
    // _1, and 5 on _2. Page _2 comes first because its first stroke, 0, is the earliest.
    storeStrokes(1, "3_27_601_2");
    storeStrokes(2, "3_27_601_9", "Guest");
    storeStrokes(1, "3_27_601_1");
    store::StrokeEntry linked = entry("3_27_601_1", 2,
                                      R"({"cmd":"audio","uid":"1","type":"audio","fileName":"1_210419153045.m4a","playTimeMs":"0"})");
    linked.account = kAccount;
    ASSERT_TRUE(store::addStrokeToDB(linked));
    storeStrokes(1, "3_27_601_2");

    const SynchronizeData data = setUpSynchronizeData(kAccount, errorSink());
    ASSERT_EQ(data.strokesInPage.size(), 2u);
    EXPECT_EQ(data.strokesInPage[0].pageKey, "3_27_601_2");
    EXPECT_EQ(data.strokesInPage[0].strokes, (std::vector<IndexedStroke>{{0, 1618846245123}, {5, 1618846245123}}));
    EXPECT_EQ(data.strokesInPage[1].pageKey, "3_27_601_1");
    EXPECT_EQ(data.strokesInPage[1].strokes, (std::vector<IndexedStroke>{{3, 1618846245123}, {4, 1000}}));
    EXPECT_EQ(data.lastSynchronizeStrokeDataNumber, 5);
    // The audio command in stroke 4's note links its file to the page that stroke lies on.
    EXPECT_EQ(data.audioFileInfoDict, (AudioFileInfoDict{{"1_210419153045.m4a", {"3_27_601_1"}}}));

    const SynchronizeData guest = setUpSynchronizeData("Guest", errorSink());
    ASSERT_EQ(guest.strokesInPage.size(), 1u);
    EXPECT_EQ(guest.strokesInPage[0].strokes.size(), 2u);
}

TEST_F(UploadTest, TheStoreReadsAndMarksByNumberForOneAccountOnly)
{
    // Numbers 0–2 and 5 belong to kAccount, and 3–4 to the other account.
    storeStrokes(3, "3_27_601_1");
    storeStrokes(2, "3_27_601_1", "other@example.com");
    storeStrokes(1, "3_27_601_1");

    std::vector<store::ExtensionStrokeData> index = store::getUnsynchronizedStrokeIndex(kAccount).list();
    ASSERT_EQ(index.size(), 4u);
    EXPECT_TRUE(index[0].dotInfo.empty() && index[0].mac.empty()) << "the index reads no dots";
    EXPECT_EQ(index[0].noteInfo, "3_27_601_1");

    // 3 is another account's and 99 does not exist, so only 0, 2 and 5 come back, in number order.
    const std::vector<std::int64_t> asked{5, 0, 3, 2, 99};
    const auto strokes = store::getUnsynchronizedStrokes(kAccount, asked).list();
    ASSERT_EQ(strokes.size(), 3u);
    EXPECT_EQ((std::vector<std::int64_t>{strokes[0].dataNumber, strokes[1].dataNumber, strokes[2].dataNumber}),
              (std::vector<std::int64_t>{0, 2, 5}));
    EXPECT_EQ(strokes[0].dotInfo.size(), 3u);

    bool committed = false;
    // 3 belongs to the other account and stays unsynchronised; only 0 and 5 are marked. The
    // completion reports the commit and runs on the DB queue, hence the wait.
    store::markStrokesSynchronized(kAccount, {0, 3, 5}, [&](bool done) { committed = done; });
    store::realmDBQueue().waitUntilIdle();
    EXPECT_TRUE(committed);
    EXPECT_EQ(unsynchronized(), (std::vector<std::int64_t>{1, 2}));
    EXPECT_EQ(unsynchronized("other@example.com"), (std::vector<std::int64_t>{3, 4}));
    // Marked strokes are no longer returned even when asked for by number.
    EXPECT_TRUE(store::getUnsynchronizedStrokes(kAccount, std::vector<std::int64_t>{0, 5}).list().empty());
}

} // namespace
} // namespace quorvel::sync::test
