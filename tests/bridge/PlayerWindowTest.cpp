// The audio player window, offscreen, on a fake audio backend and a virtual timer.
#include "bridge/FakeAudioBackend.h"
#include "bridge/PlayerSlider.h"
#include "bridge/PlayerWindow.h"
#include "bridge/PlayerWindowOpener.h"
#include "gallery/WidgetTests.h"
#include "platform/UserDefaults.h"
#include "shell/window/StoryboardFactory.h"
#include "store/StoreTestSupport.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <cmath>

namespace quorvel::bridge::test {
namespace {

using Playback = FakeAudioBackend::Playback;

// Each test gets a fresh fake backend, virtual scheduler, notification centre and in-memory
// defaults. It also gets an opener that builds windows on them, and a temporary folder with three
// files that only the fake backend can treat as audio.
class PlayerWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        quorvel::test::widgetApplication();
        // The folder is stored as a file URL, not a plain path.
        setFolder(folder.path());
        for (const char* name : {"a.m4a", "b.m4a", "c.m4a"})
            store::test::writeFile(folder.path() / name, "not really audio");
    }

    void TearDown() override
    {
        closeAllPlayerWindows();
        // Closed windows may be waiting for deferred deletion, so those events are delivered
        // before checking that no playback is still live.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(backend.live.empty()) << "a closed player released its recording";
    }

    void setFolder(const std::filesystem::path& folder)
    {
        defaults.set(
            "tavoPenDataDestination",
            QUrl::fromLocalFile(QString::fromStdString(folder.string())).toString().toStdString());
    }

    void tapOn(const std::string& fileName, const std::string& playTimeMs = "0")
    {
        opener.showAudioPlayer(
            {{"cmd", "audio"}, {"uid", "1"}, {"type", "audio"}, {"fileName", fileName}, {"playTimeMs", playTimeMs}});
    }

    // Taps, and the recording loads.
    Playback* play(const std::string& fileName, const std::string& playTimeMs = "0", double duration = 120)
    {
        // Comparing the open count before and after tells whether the tap opened anything. If it
        // did not, this returns null; otherwise the latest playback is reported loaded with
        // `duration` seconds.
        const int before = backend.opened;
        tapOn(fileName, playTimeMs);
        if (backend.opened == before)
            return nullptr;
        Playback* playback = backend.latest();
        playback->events.loaded(duration);
        return playback;
    }

    // Null unless exactly one player window is open, so a test that expects one window fails if a
    // second appears.
    static PlayerWindow* window()
    {
        const auto open = openPlayerWindows();
        return open.size() == 1 ? open.front() : nullptr;
    }
    // These helpers dereference window() without checking, so they need exactly one open window.
    static QString text(const char* name) { return window()->findChild<QLabel*>(name)->text(); }
    static QSlider* slider() { return window()->findChild<QSlider*>("playerSlider"); }
    static QPushButton* button() { return window()->findChild<QPushButton*>("audioControllerImageButton"); }

    // Advances virtual time by one timer interval so the display timer fires once, with no real
    // waiting.
    void tick() { scheduler.advance(AudioPlayerModel::kTimerInterval); }

    FakeAudioBackend backend;
    platform::ManualScheduler scheduler;
    platform::NotificationCenter notifications;
    platform::InMemoryUserDefaults defaults;
    // The opener is given `notifications` directly, so that member must be declared above it and
    // constructed first.
    PlayerWindowOpener opener{[this] { return new PlayerWindow({backend, scheduler, notifications, defaults}); }, notifications};
    store::test::TempDir folder;
};

// The start is the link position minus half a second, never below zero. Only plain decimal digits
// count: "501" gives 0.501 − 0.5 = 0.001 s, and "75000" gives 74.5 s. Padded, hex, infinite,
// negative and overflowing texts start at 0. The slider counts milliseconds, so 0.001 s becomes 1
// and a 120 s recording gives a maximum of 120'000.
TEST_F(PlayerWindowTest, PlaysFromHalfASecondBeforeTheLinkedPosition)
{
    const struct {
        const char* playTimeMs;
        double start;
    } cases[] = {
        {"0", 0},     {"500", 0},    {"501", 0.001}, {"75000", 74.5}, {"abc", 0},   {" 1500", 0},
        {"1500 ", 0}, {"", 0},       {"0x10", 0},    {"inf", 0},      {"-3000", 0}, {"1e400", 0},
    };
    for (const auto& row : cases) {
        Playback* playback = play("a.m4a", row.playTimeMs);
        ASSERT_TRUE(playback) << row.playTimeMs;
        EXPECT_NEAR(playback->position, row.start, 1e-9) << row.playTimeMs;
        EXPECT_TRUE(playback->playing) << row.playTimeMs;
        EXPECT_EQ(slider()->value(), std::lround(row.start * 1000)) << row.playTimeMs;
        EXPECT_EQ(slider()->maximum(), 120'000);
        // Closing after each row lets the next row's tap open a fresh window, which window() needs
        // to find exactly one.
        window()->close();
    }
}

// 3725.9 s becomes 3725 whole seconds, which is 1 h, 2 min and 5 s. Hours are not capped at two
// digits (360000 s gives 100). NaN, both infinities and 1e300 show zeros.
TEST_F(PlayerWindowTest, TimeTextsAreHoursMinutesAndSecondsCutTowardZero)
{
    play("a.m4a", "0", 3725.9);
    EXPECT_EQ(text("fullTimeTextField"), "01 : 02 : 05");
    EXPECT_EQ(text("playTimeTextField"), "00 : 00 : 00");

    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {0, "00 : 00 : 00"},         {59.99, "00 : 00 : 59"},      {3600, "01 : 00 : 00"},
        {360000, "100 : 00 : 00"},   {NAN, "00 : 00 : 00"},        {INFINITY, "00 : 00 : 00"},
        {-INFINITY, "00 : 00 : 00"}, {1e300, "00 : 00 : 00"},
    };
    for (const auto& row : cases)
        EXPECT_EQ(hoursMinutesSeconds(row.seconds), row.text) << row.seconds;
}

// While b loads, both playbacks stay live and a keeps playing. Once b loads, a is released and b
// plays from 10000 ms − 0.5 s = 9.5 s, with the full time showing its 60 s.
TEST_F(PlayerWindowTest, ASecondTapPointsTheOneWindowAtTheNewLinkOnceItHasLoaded)
{
    Playback* first = play("a.m4a", "1000");
    PlayerWindow* const shown = window();
    tapOn("b.m4a", "10000");
    ASSERT_EQ(openPlayerWindows().size(), 1u);
    EXPECT_EQ(window(), shown);
    ASSERT_EQ(backend.live.size(), 2u);
    EXPECT_TRUE(first->playing) << "the old recording plays while the new one loads";

    Playback* second = backend.latest();
    EXPECT_EQ(second->file.filename(), "b.m4a");
    second->events.loaded(60);
    EXPECT_FALSE(backend.isLive(first));
    EXPECT_TRUE(second->playing);
    EXPECT_DOUBLE_EQ(second->position, 9.5);
    EXPECT_EQ(text("fullTimeTextField"), "00 : 01 : 00");
}

TEST_F(PlayerWindowTest, ClosingEndsPlaybackAndTheNextTapOpensANewWindow)
{
    play("a.m4a");
    QPointer<PlayerWindow> first = window();
    // Closing releases the playback and cancels the display timer at once. The window itself goes
    // only when deferred deletes are delivered, which is why the QPointer is checked after the
    // flush.
    first->close();
    EXPECT_TRUE(backend.live.empty());
    EXPECT_FALSE(scheduler.pendingCount()) << "no display timer after close";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(first.isNull());

    EXPECT_TRUE(play("b.m4a"));
    ASSERT_TRUE(window());
    EXPECT_TRUE(window()->isVisible());
}

// At position 1.5 s a tick shows 00 : 00 : 01 and puts the slider at 1500. While paused, ticks
// change nothing even though the position moves to 7. After the recording finishes, the timer
// keeps running and shows the 120 s end.
TEST_F(PlayerWindowTest, PauseStopsTheTicksButTheEndOfTheRecordingDoesNot)
{
    Playback* playback = play("a.m4a");
    playback->position = 1.5;
    tick();
    EXPECT_EQ(text("playTimeTextField"), "00 : 00 : 01");
    EXPECT_EQ(slider()->value(), 1500);

    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_FALSE(playback->playing);
    EXPECT_FALSE(window()->model().isTimerRunning());
    playback->position = 7;
    tick();
    EXPECT_EQ(text("playTimeTextField"), "00 : 00 : 01");

    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_TRUE(playback->playing);
    playback->events.finished();
    EXPECT_FALSE(playback->playing);
    EXPECT_FALSE(window()->model().isPlaying());
    playback->position = 120;
    tick();
    EXPECT_TRUE(window()->model().isTimerRunning());
    EXPECT_EQ(text("playTimeTextField"), "00 : 02 : 00");
    // The button plays it again from where it stands.
    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_TRUE(playback->playing);
}

// Timer ticks move the slider without seeking. During a drag each new slider position seeks:
// 45'500 ms seeks to 45.5 s and shows 45 whole seconds. Three positions make three seeks.
TEST_F(PlayerWindowTest, OnlyTheUsersSliderMovesSeek)
{
    Playback* playback = play("a.m4a", "2000");
    const int seeks = playback->seeks;
    for (int i = 0; i < 5; ++i) {
        playback->position += 0.1;
        tick();
    }
    EXPECT_EQ(playback->seeks, seeks) << "the timer's updates never seek";

    // Holding the slider down marks the following position changes as the user's.
    slider()->setSliderDown(true);  // a drag, step by step
    for (int ms : {30'000, 31'000, 45'500}) {
        slider()->setSliderPosition(ms);
        EXPECT_DOUBLE_EQ(playback->position, ms / 1000.0);
        EXPECT_EQ(text("playTimeTextField"), QString("00 : 00 : %1").arg(ms / 1000, 2, 10, QChar('0')));
    }
    slider()->setSliderDown(false);
    EXPECT_EQ(playback->seeks, seeks + 3);
}

TEST_F(PlayerWindowTest, ALinkThatNamesNoFileInTheFolderOpensNothingAndTheOldOnePlaysOn)
{
    store::test::writeFile(folder.path() / std::string(255, 'n'), "longest name");
    Playback* playing = play("a.m4a");
    // Rejected names: a parent step, a subfolder, a hidden name, dot entries, empty, a file that
    // is absent, 256 bytes, and a name with a NUL. The NUL name is built with length 6 so the NUL
    // stays inside the string.
    const std::string names[] = {"../x.m4a", "a/b.m4a", ".x.m4a", "..", ".", "", "x.m4a", std::string(256, 'n'),
                                 std::string("a.m4a\0", 6)};
    for (const auto& name : names) {
        tapOn(name);
        EXPECT_EQ(backend.opened, 1) << name;
    }
    EXPECT_EQ(backend.latest(), playing);
    EXPECT_TRUE(playing->playing);

    // The 255-byte file written above exists, so this tap opens it as the second recording.
    EXPECT_TRUE(play(std::string(255, 'n'))) << "a name of 255 bytes is a name";
    // Without the folder setting no tap opens anything, so the open count stays at 2.
    defaults.remove("tavoPenDataDestination");
    tapOn("b.m4a");
    EXPECT_EQ(backend.opened, 2) << "no recording folder";
}

TEST_F(PlayerWindowTest, AFailedLoadLeavesTheOldPlayerAndANewerRequestReplacesOneStillLoading)
{
    Playback* playing = play("a.m4a");
    tapOn("b.m4a");
    Playback* loadingB = backend.latest();
    tapOn("c.m4a");
    // b was still loading when c was tapped, so b is released at once.
    EXPECT_FALSE(backend.isLive(loadingB)) << "a newer request replaces one still loading";
    Playback* loadingC = backend.latest();
    loadingC->events.failed(3, "format not supported");
    // c's failure releases it only through the event loop, so the wait runs until it is gone. The
    // earlier recording is still live and playing, and its timer is still running.
    quorvel::test::processEventsUntil([&] { return !backend.isLive(loadingC); });
    EXPECT_TRUE(backend.isLive(playing));
    EXPECT_TRUE(playing->playing);
    EXPECT_TRUE(window()->model().isTimerRunning());
}

TEST_F(PlayerWindowTest, ARequestWithoutALinkTextIsIgnored)
{
    play("a.m4a");
    // Requests with no dictionary, a number, or JSON text that is not an object open nothing. JSON
    // object text holding a file name opens a recording.
    notifications.post("playerVCInitAudioPlayer", {});
    notifications.post("playerVCInitAudioPlayer", {{"ombrithDict", std::int64_t{1}}});
    notifications.post("playerVCInitAudioPlayer", {{"ombrithDict", std::string("[1]")}});
    EXPECT_EQ(backend.opened, 1);
    notifications.post("playerVCInitAudioPlayer",
                       {{"ombrithDict", std::string(R"({"fileName":"b.m4a","playTimeMs":"4000"})")}});
    EXPECT_EQ(backend.opened, 2);
}

TEST_F(PlayerWindowTest, TheWindowFloatsAboveOthersWithCloseAndMinimiseOnly)
{
    play("a.m4a");
    PlayerWindow* player = window();
    EXPECT_EQ(player->windowTitle(), "Quorvel Audio Player");
    const Qt::WindowFlags flags = player->windowFlags();
    EXPECT_TRUE(flags & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_TRUE(flags & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    // Equal minimum and maximum sizes make the window fixed-size.
    EXPECT_EQ(player->minimumSize(), player->maximumSize());
    EXPECT_FALSE(button()->icon().isNull());
}

TEST_F(PlayerWindowTest, TheViewFactoryMakesThePlayer)
{
    shell::StoryboardFactory views;
    // Before registration the factory makes no player.
    EXPECT_FALSE(makePlayerVC(views));
    registerPlayerVC(views, {backend, scheduler, notifications, defaults});
    PlayerWindowOpener fromFactory([&views] { return makePlayerVC(views); }, notifications);
    // A dictionary with only fileName and playTimeMs is enough. 3000 ms starts at 2.5 s once the
    // recording has loaded.
    fromFactory.showAudioPlayer({{"fileName", "a.m4a"}, {"playTimeMs", "3000"}});
    ASSERT_TRUE(window());
    EXPECT_EQ(shell::StoryboardFactory::identifierOf(window()), "playerVC");
    ASSERT_EQ(backend.opened, 1);
    backend.latest()->events.loaded(10);
    EXPECT_DOUBLE_EQ(backend.latest()->position, 2.5);
}

// The played fraction is (value − min) / (max − min): 5 of 0..10 gives 0.5. An empty range gives 0
// rather than dividing by zero.
TEST(PlayerSlider, PlayedPartOfAnEmptyRangeIsNothing)
{
    EXPECT_EQ(PlayerSlider::playedFraction(0, 0, 0), 0);
    EXPECT_EQ(PlayerSlider::playedFraction(5, 0, 10), 0.5);
    EXPECT_EQ(PlayerSlider::playedFraction(10, 0, 10), 1);
}

} // namespace
} // namespace quorvel::bridge::test
