// Storing a downloaded page: one write for the run's account, and a stroke the account already holds
// (same pen, page and start) is not stored again.
#include "store/StoreFixture.h"

#include <future>

namespace quorvel::store::test {
namespace {

constexpr const char* kRunAccount = "run@example.com";

class DownloadedStrokesTest : public StoreTest {
protected:
    // Builds a stroke as a pen download delivers it: its pen address, a start time and an end 500
    // ms later, already synchronized; start "1000" gives end "1500". The start must be decimal
    // text, since stoll throws otherwise.
    static StrokeEntry downloaded(std::string mac, std::string note, std::string start, int dots = 2)
    {
        StrokeEntry stroke = entry(std::move(note), dots);
        stroke.mac = std::move(mac);
        stroke.startTimeMilliSec = std::move(start);
        stroke.endTimeMilliSec = std::to_string(std::stoll(stroke.startTimeMilliSec) + 500);
        stroke.isSynchronized = true;
        return stroke;
    }

    // addDownloadedStrokesToDB answers through a callback; the promise turns that into a blocking
    // call whose result the test can check.
    NewStrokesResult store(std::vector<StrokeEntry> entries, std::string account = kRunAccount)
    {
        std::promise<NewStrokesResult> result;
        addDownloadedStrokesToDB(std::move(account), std::move(entries),
                                 [&](NewStrokesResult done) { result.set_value(done); });
        return result.get_future().get();
    }
};

TEST_F(DownloadedStrokesTest, APageIsStoredInOneWriteUnderTheRunsAccountNumberedInOrder)
{
    // Another account is signed in and already holds one stroke, so the page must go to the
    // account passed in, and numbering must continue after the existing stroke.
    signIn("someone-else@example.com");
    ASSERT_TRUE(addStrokeToDB(entry("1_1_1_1")));
    std::vector<StrokeEntry> page{downloaded("a1b2c3d4e5f6", "3_27_603_12", "1618846245000"),
                                  downloaded("a1b2c3d4e5f6", "3_27_603_12", "1618846245500", 3)};
    // An account set on an entry is overridden by the run's account.
    page[0].account = "ignored@example.com";

    const NewStrokesResult result = store(std::move(page));

    EXPECT_TRUE(result.committed);
    EXPECT_EQ(result.stored, 2u);
    EXPECT_EQ(result.skipped, 0u);
    const auto strokes = allStrokes();
    ASSERT_EQ(strokes.size(), 3u);
    EXPECT_EQ(strokes[1].dataNumber, 1);
    EXPECT_EQ(strokes[1].account, kRunAccount);
    EXPECT_EQ(strokes[2].account, kRunAccount);
    EXPECT_TRUE(strokes[2].isSynchronized);
    // writingTime is end minus start in milliseconds: 1618846246000 minus 1618846245500 gives 500.
    EXPECT_EQ(strokes[2].writingTime, "500");
    ASSERT_EQ(strokes[2].dotInfo.size(), 3u);
    // Dot ids read dataNumber-index, so the third stroke, numbered 2, has dots 2-0 to 2-2.
    EXPECT_EQ(strokes[2].dotInfo[0].id, "2-0");
    EXPECT_EQ(strokes[2].dotInfo[2].id, "2-2");
}

TEST_F(DownloadedStrokesTest, AStrokeTheAccountHoldsOrThePageRepeatsIsSkippedAndAnyOtherIsStored)
{
    ASSERT_EQ(store({downloaded("a1b2c3d4e5f6", "3_27_603_12", "1000")}).stored, 1u);

    // Strokes count as the same when pen, page and start match within one account: of these five,
    // the first is held and the third repeats the second, so three are stored and two skipped.
    const NewStrokesResult again = store({
        downloaded("a1b2c3d4e5f6", "3_27_603_12", "1000"),  // held already
        downloaded("a1b2c3d4e5f6", "3_27_603_12", "2000"),  // new
        downloaded("a1b2c3d4e5f6", "3_27_603_12", "2000"),  // repeats the one before
        downloaded("ffeeddccbbaa", "3_27_603_12", "1000"),  // another pen, same start
        downloaded("a1b2c3d4e5f6", "3_27_603_13", "1000"),  // another page
    });
    EXPECT_TRUE(again.committed);
    EXPECT_EQ(again.stored, 3u);
    EXPECT_EQ(again.skipped, 2u);

    // The same stroke under another account is stored, bringing the total to 1 + 3 + 1 = 5
    // records.
    EXPECT_EQ(store({downloaded("a1b2c3d4e5f6", "3_27_603_12", "1000")}, "other@example.com").stored, 1u)
        << "another account's strokes are its own";
    EXPECT_EQ(allStrokes().size(), 5u);
}

TEST_F(DownloadedStrokesTest, AFailedWriteStoresNothingAndSaysSo)
{
    // The trigger aborts every insert into the stroke table; since the page is one write, neither
    // stroke is kept.
    ASSERT_TRUE(database().execute("CREATE TRIGGER refuse BEFORE INSERT ON ExtensionStrokeData "
                                   "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    const NewStrokesResult result =
        store({downloaded("a1b2c3d4e5f6", "3_27_603_12", "1000"), downloaded("a1b2c3d4e5f6", "3_27_603_12", "2000")});
    EXPECT_FALSE(result.committed);
    EXPECT_EQ(result.stored, 0u);
    EXPECT_TRUE(allStrokes().empty());

    EXPECT_TRUE(store({}).committed) << "an empty page writes nothing and succeeds";
}

} // namespace
} // namespace quorvel::store::test
