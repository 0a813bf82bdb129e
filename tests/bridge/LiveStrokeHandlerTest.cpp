// Live strokes: what is stored at pen-up, and which taps play instead.
#include "bridge/LiveStrokeFixture.h"

#include "pen/dongle/HIDDongleController.h"
#include "store/DBFunctionForPenData.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace quorvel::bridge::test {
namespace {

using pen::DotType;

// Defaults make a 100 ms, zero-length first tap on the given link, which is expected to play.
struct TapCase {
    const char* name;
    std::optional<std::string> link;  // the linked stroke under the tap; none: no linked stroke there
    int durationMs = 100;
    double length = 0;
    std::optional<int> gapMs = std::nullopt;  // another pen's stroke ends this long before the tap; none: the first tap
    const char* expected = "played";
};

// Runs each table row on its own and reports one of four outcomes: played, stored, both, or
// dropped.
class LiveStrokeTaps : public LiveStrokeTest {
protected:
    // Each row on a page of its own, with a handler of its own.
    std::string outcomeOf(const TapCase& row, std::int64_t note)
    {
        // A new handler forgets the last row's latest pen-up, so any gap is measured only against
        // this row's own stroke.
        makeHandler();
        player->shown.clear();
        // The linked stroke is stored under pen B on this row's note, and its rectangle covers the
        // tap point (15, 10.5).
        if (row.link)
            storeLinkedStroke(*row.link, "Guest", note);
        if (row.gapMs) {
            // Pen B's stroke moves 1 unit, which is too far for a tap. It is therefore stored,
            // counted in `before`, and only sets the time of the latest pen-up.
            send(dot(DotType::Down, 100, 100, kPenB, note));
            send(dot(DotType::Up, 101, 100, kPenB, note));
            after(*row.gapMs);
        }
        // Counted before the tap, so strokes from earlier steps or rows do not count as stored.
        // writtenStrokes waits for the database queue first.
        const std::size_t before = writtenStrokes().size();
        const int lookupsBefore = databaseStore.lookups;
        tap(row.durationMs, row.length, kPenA, note);
        tapLookups = databaseStore.lookups - lookupsBefore;
        const bool stored = writtenStrokes().size() > before;
        const bool played = !player->shown.empty();
        // "played and stored" comes only if the handler did both. No row expects it.
        return played && stored ? "played and stored" : played ? "played" : stored ? "stored" : "dropped";
    }

    int tapLookups = 0;  // the database lookups of the last row's tap
};

TEST_F(LiveStrokeTaps, PlayOnlyWhenShortStillAfterAPauseAndOnAnAudioLink)
{
    // The bounds come from the row pairs. A duration of 500 ms plays and 501 stores, so the limit
    // is inclusive. A pause of 700 ms since the latest pen-up plays and 600 stores. The length is
    // rounded to three decimals before the 0.7 limit: 0.7004 becomes 0.7 and plays, while 0.7006
    // becomes 0.701 and stores. A link typed as anything but audio stores. A link that is not an
    // object of strings, or has no type, gives neither outcome.
    const TapCase cases[] = {
        {"the first tap after the handler is made", kAudioLink},
        {"500 ms plays", kAudioLink, 500},
        {"501 ms stores", kAudioLink, 501, 0, std::nullopt, "stored"},
        {"a 700-ms gap plays", kAudioLink, 100, 0, 700},
        {"600 ms after another pen's pen-up stores", kAudioLink, 100, 0, 600, "stored"},
        {"length 0.7004 rounds to 0.7 and plays", kAudioLink, 100, 0.7004},
        {"length 0.7006 rounds to 0.701 and stores", kAudioLink, 100, 0.7006, std::nullopt, "stored"},
        {"on a live stroke (no link) stores", std::nullopt, 100, 0, std::nullopt, "stored"},
        {"on a url link stores", R"({"cmd":"url","uid":"1","type":"url","id":"","url":"https://a.b","time":""})", 100,
         0, std::nullopt, "stored"},
        {"on a youtube link stores", R"({"cmd":"play","type":"youtube"})", 100, 0, std::nullopt, "stored"},
        {"link x: neither", "x", 100, 0, std::nullopt, "dropped"},
        {"link [1]: neither", "[1]", 100, 0, std::nullopt, "dropped"},
        {"link {\"type\":1}: neither", R"({"type":1})", 100, 0, std::nullopt, "dropped"},
        {"link {}: neither", "{}", 100, 0, std::nullopt, "dropped"},
        {"link without a type: neither", R"({"cmd":"audio"})", 100, 0, std::nullopt, "dropped"},
    };
    // Notes start at 701 and rise per row, so links and strokes from earlier rows never lie under
    // a later tap.
    std::int64_t note = 700;
    for (const auto& row : cases)
        EXPECT_EQ(outcomeOf(row, ++note), row.expected) << row.name;
}

TEST_F(LiveStrokeTaps, OnlyAPenUpShapedLikeATapAsksTheDatabase)
{
    const TapCase cases[] = {
        {"a tap", kAudioLink},
        {"too long", kAudioLink, 501, 0, std::nullopt, "stored"},
        {"too far", kAudioLink, 100, 0.7006, std::nullopt, "stored"},
        {"too soon after another pen-up", kAudioLink, 100, 0, 600, "stored"},
    };
    std::int64_t note = 800;
    for (const auto& row : cases) {
        EXPECT_EQ(outcomeOf(row, ++note), row.expected) << row.name;
        // Only a tap that passes the duration, length and pause checks reaches the store, so each
        // row that fails one makes no lookup.
        EXPECT_EQ(tapLookups, row.expected == std::string_view("played") ? 1 : 0) << row.name;
    }
}

TEST_F(LiveStrokeTaps, APlayedTapOpensThePlayerWithTheLinkAfterTheDotAndStoresNothing)
{
    storeLinkedStroke(kAudioLink);
    send(dot(DotType::Down, 15, 10.5f));
    after(200);
    // Called without pumping, to show that the player is posted to the main queue rather than
    // opened inside the call.
    handler->handleRealtimeDot(dot(DotType::Up, 15, 10.5f), pen::PenConnectingType::BT, nullptr);
    EXPECT_TRUE(player->shown.empty()) << "the player opens on a later turn of the main queue";
    mainQueue.pump();

    ASSERT_EQ(player->shown.size(), 1u);
    // The player gets the link's members as a dictionary, as written in the stored JSON.
    EXPECT_EQ(player->shown[0].at("fileName"), "1700000000000_123456789012.m4a");
    EXPECT_EQ(player->shown[0].at("playTimeMs"), "75000");
    // A played tap's dots are not written as a stroke.
    EXPECT_TRUE(writtenStrokes().empty());

    // The reset: the next stroke starts empty, and the pause since this tap counts.
    after(100);
    // Only about 100 ms after the played tap, well under the 600 ms that stores. This short tap on
    // the link is stored instead of played, and its two dots show that the played tap's dots were
    // cleared.
    tap(100, 0.2);
    const auto strokes = writtenStrokes();
    ASSERT_EQ(strokes.size(), 1u);
    EXPECT_EQ(strokes[0].dotInfo.size(), 2u);
    EXPECT_EQ(player->shown.size(), 1u);
}

TEST_F(LiveStrokeTaps, TheLookupSearchesTheAccountSignedInWhenTheHandlerWasMade)
{
    storeLinkedStroke(kAudioLink, "a@example.com");
    tap();
    // The link belongs to another account, so the guest handler's lookup misses and the tap plays
    // nothing.
    EXPECT_TRUE(player->shown.empty());  // a guest's handler does not find another account's links

    signIn("a@example.com");
    // Signing in alone is not enough; only a handler made after the sign-in searches the new
    // account.
    makeHandler();
    tap();
    EXPECT_EQ(player->shown.size(), 1u);
}

TEST_F(LiveStrokeTest, AStoredStrokeCarriesItsDotsRectangleTimesAndPen)
{
    signIn("a@example.com");
    const std::string down = "1797163200000";
    send(dot(DotType::Down, 10.25f, 20.5f));
    after(40);
    send(dot(DotType::Move, 11.5f, 21.75f));
    after(40);
    send(dot(DotType::Move, 12.0f, 20.0f));
    // Pen-up comes 40 + 40 + 1120 = 1200 ms after pen-down, which gives the end time and the
    // writing time below.
    after(1120);
    send(dot(DotType::Up, 12.5f, 20.25f));

    const auto strokes = writtenStrokes();
    ASSERT_EQ(strokes.size(), 1u);
    const auto& stroke = strokes[0];
    EXPECT_EQ(stroke.account, "a@example.com");
    EXPECT_EQ(stroke.mac, kPenA);
    EXPECT_EQ(stroke.noteInfo, "3_27_601_1");
    EXPECT_EQ(stroke.startTimeMilliSec, down);
    EXPECT_EQ(stroke.endTimeMilliSec, "1797163201200");
    EXPECT_EQ(stroke.writingTime, "1200");
    EXPECT_EQ(stroke.ombrithJsonStr, "");
    EXPECT_EQ(stroke.penTipColor, 4278190080);
    EXPECT_FALSE(stroke.isSynchronized);
    ASSERT_EQ(stroke.dotInfo.size(), 4u);
    const float xs[] = {10.25f, 11.5f, 12.0f, 12.5f};
    std::vector<store::ExtensionDotInfoData> expected;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(stroke.dotInfo[i].x, xs[i]);
        EXPECT_EQ(stroke.dotInfo[i].nTimeDelta, 7);
        EXPECT_EQ(stroke.dotInfo[i].xtilt, 80);
        EXPECT_EQ(stroke.dotInfo[i].ytilt, 81);
        EXPECT_EQ(stroke.dotInfo[i].force, 0.5f);
        EXPECT_EQ(stroke.dotInfo[i].twist, 300.0f);
        expected.push_back(stroke.dotInfo[i]);
    }
    // The rectangle is whatever cropDotContainerRect gives for exactly the stored dots.
    EXPECT_EQ(stroke.dotContainerRectStr, store::cropDotContainerRect(expected));
}

TEST_F(LiveStrokeTest, TwoPensInterleavingGiveTwoStrokesOfTheirOwn)
{
    send(dot(DotType::Down, 1, 1, kPenA, 601));
    send(dot(DotType::Down, 50, 50, kPenB, 602));
    // The Move dots take the default note 601, yet each stroke keeps the note of its own pen-down.
    send(dot(DotType::Move, 2, 2, kPenA));
    send(dot(DotType::Move, 51, 52, kPenB));
    after(300);
    send(dot(DotType::Up, 3, 3, kPenA));
    send(dot(DotType::Move, 52, 54, kPenB));
    after(300);
    send(dot(DotType::Up, 53, 56, kPenB));

    const auto strokes = writtenStrokes();
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].mac, kPenA);
    EXPECT_EQ(strokes[0].noteInfo, "3_27_601_1");
    EXPECT_EQ(strokes[0].dotInfo.size(), 3u);
    // The rectangle pads each dot by 0.5. Pen A's dots span 1 to 3, so the origin is 1 − 0.5 = 0.5
    // and the size is 3 − 1 + 1 = 3. Pen B's dots span x 50 to 53 and y 50 to 56, which gives 49.5
    // and a size of 4 by 7.
    EXPECT_EQ(strokes[0].dotContainerRectStr, "{{0.5, 0.5}, {3, 3}}");
    EXPECT_EQ(strokes[1].mac, kPenB);
    EXPECT_EQ(strokes[1].noteInfo, "3_27_602_1");
    EXPECT_EQ(strokes[1].dotInfo.size(), 4u);
    EXPECT_EQ(strokes[1].dotContainerRectStr, "{{49.5, 49.5}, {4, 7}}");
    // Pen B's 300 + 300 ms from pen-down to pen-up.
    EXPECT_EQ(strokes[1].writingTime, "600");
}

TEST_F(LiveStrokeTest, AStrokeWithoutItsPenDownTakesTheLatestNoteAndTheCurrentTime)
{
    send(dot(DotType::Up, 5, 5));  // nothing before it: one dot, no note yet
    send(dot(DotType::Down, 7, 7, kPenB, 777));
    after(50);
    send(dot(DotType::Move, 6, 6, kPenA));
    send(dot(DotType::Up, 6.5f, 6, kPenA));

    const auto strokes = writtenStrokes();
    ASSERT_EQ(strokes.size(), 2u);
    // No pen-down has been seen yet, so the note is empty, and the lone dot's rectangle is 1 by 1
    // around (5, 5).
    EXPECT_EQ(strokes[0].noteInfo, "");
    EXPECT_EQ(strokes[0].dotInfo.size(), 1u);
    EXPECT_EQ(strokes[0].dotContainerRectStr, "{{4.5, 4.5}, {1, 1}}");
    EXPECT_EQ(strokes[1].noteInfo, "3_27_777_1");  // another pen's latest pen-down
    EXPECT_EQ(strokes[1].dotInfo.size(), 2u);
    // With no pen-down of its own, pen A's stroke starts and ends at the current time.
    EXPECT_EQ(strokes[1].startTimeMilliSec, strokes[1].endTimeMilliSec);
}

TEST_F(LiveStrokeTest, PlateDotsChangeNothing)
{
    storeLinkedStroke(kAudioLink);
    auto plate = [](DotType type) {
        pen::Dot d = dot(type, 15, 10.5f);
        d.pageInfo.section = 3;
        // Dots with section 3 and owner 1013 are ignored.
        d.pageInfo.owner = 1013;
        return d;
    };
    send(plate(DotType::Down));
    send(plate(DotType::Move));
    send(plate(DotType::Up));
    EXPECT_TRUE(writtenStrokes().empty());
    // Not even the time since the latest pen-up moved: the first tap still plays.
    tap();
    EXPECT_EQ(player->shown.size(), 1u);
}

class RecordingCalibrationView final : public pen::dongle::HIDDongleCalibrationDelegate {
public:
    void getCalibrationInfo(const std::vector<pen::Dot>& caliDots) override { counts.push_back(caliDots.size()); }
    std::vector<std::size_t> counts;
};

TEST_F(LiveStrokeTest, CalibrationPenUpsGoToTheDongleAndItsView)
{
    // The dongle shares the virtual clock with the handler.
    auto dongle = pen::dongle::HIDDongleController::make(std::nullopt, "1.0.0", clock);
    auto view = std::make_shared<RecordingCalibrationView>();
    dongle->setCalibrationDelegate(view);
    calibrationMode = true;
    for (int corner = 0; corner < 2; ++corner) {
        // In calibration mode, an HID pen's pen-up goes to the dongle rather than the store.
        send(dot(DotType::Down, 1, 1), pen::PenConnectingType::HID, dongle);
        send(dot(DotType::Move, 2, 2), pen::PenConnectingType::HID, dongle);
        send(dot(DotType::Up, 3, 3), pen::PenConnectingType::HID, dongle);
    }
    send(dot(DotType::Up, 3, 3), pen::PenConnectingType::HID, nullptr);  // no dongle: dropped
    EXPECT_EQ(dongle->hid_calibrationDots().size(), 2u);
    // Each calibration pen-up adds one dot, and the view is given the whole list each time: 1 dot,
    // then 2.
    EXPECT_EQ(view->counts, (std::vector<std::size_t>{1, 2}));
    EXPECT_TRUE(writtenStrokes().empty());

    // A Bluetooth pen writes on in calibration mode, and the dongle's pen once it is over.
    tap(100, 1, kPenB);
    calibrationMode = false;
    send(dot(DotType::Down, 1, 1), pen::PenConnectingType::HID, dongle);
    send(dot(DotType::Up, 3, 3), pen::PenConnectingType::HID, dongle);
    const auto strokes = writtenStrokes();
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_EQ(strokes[0].mac, kPenB);
    // The HID stroke written after calibration mode ends has only its pen-down and pen-up dots.
    EXPECT_EQ(strokes[1].dotInfo.size(), 2u);
}

TEST_F(LiveStrokeTest, ASignOutBeforeTheWriteKeepsTheAccountOfThePenUp)
{
    signIn("a@example.com");
    std::mutex held;
    held.lock();
    // The database queue stays blocked until `held` is unlocked, so the stroke's write cannot run
    // before the sign-out below.
    store::realmDBQueue().post([&held] { std::lock_guard wait(held); });
    tap(100, 3);
    defaults_->remove("lastLoginAccount");
    held.unlock();

    const auto strokes = writtenStrokes();
    ASSERT_EQ(strokes.size(), 1u);
    // The account is taken at pen-up, not when the write runs.
    EXPECT_EQ(strokes[0].account, "a@example.com");
}

} // namespace
} // namespace quorvel::bridge::test
