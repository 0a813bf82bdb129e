// The settings pane's synchronisation state from other threads, sync-now, and the reload in another
// language.
#include "SettingPaneFixture.h"

#include "fakes/PostedNames.h"
#include "gallery/LanguageScope.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

#include <thread>

using namespace quorvel;
using namespace quorvel::app;
using quorvel::app::testing::SettingPaneFixture;
using quorvel::app::testing::HeldMainQueue;
using quorvel::app::testing::deleted;
using quorvel::app::testing::stored;
using quorvel::app::testing::textOf;

TEST(SettingPane, StateWrittenOnAnotherThreadShowsOnlyOnceTheMainQueueRuns)
{
    SettingPaneFixture f;
    f.show();
    // While this queue is held, updates posted from other threads wait until pump is called.
    HeldMainQueue queue;
    const auto writeFromWorker = [&](platform::Value state) {
        // The worker is joined at once, so the write is complete but the pane's update is still
        // queued.
        std::thread([&] { f.defaults.set("inkServerSynchronizeState", state); }).join();
    };
    EXPECT_EQ(textOf(f, "synchronizeStateTextField"), QStringLiteral("Not synchronised yet"));

    writeFromWorker(std::string("running"));
    EXPECT_EQ(textOf(f, "synchronizeStateTextField"), QStringLiteral("Not synchronised yet"));
    queue.pump();
    EXPECT_EQ(textOf(f, "synchronizeStateTextField"), QStringLiteral("Synchronising…"));

    writeFromWorker(std::string("error"));
    queue.pump();
    // On error the state line is empty and the error line shows the fixture's default reason.
    EXPECT_TRUE(textOf(f, "synchronizeStateTextField").isEmpty());
    EXPECT_EQ(textOf(f, "synchronizeErrorTextField"), QStringLiteral("Your sign-in has expired. Please sign in again."));

    // Hidden, the pane no longer follows; replaced, the old one is gone and a late post finds nothing.
    f.pane().hide();
    writeFromWorker(std::string("running"));
    queue.pump();
    // The hidden pane ignored the "running" post, so its state line is still the empty one left by
    // the error.
    EXPECT_TRUE(textOf(f, "synchronizeStateTextField").isEmpty());
    f.pane().show();
    const QPointer<SettingSplitViewController> old = &f.pane();
    // This write posts an update for the old pane, which is then replaced and deleted before pump
    // runs.
    writeFromWorker(std::string("finished"));
    f.show();
    ASSERT_TRUE(deleted(old));
    writeFromWorker(std::string("none"));
    // At least two posts run: the old pane's, which finds nothing, and the new one's for "none".
    EXPECT_GE(queue.pump(), 2);
    EXPECT_EQ(textOf(f, "synchronizeStateTextField"), QStringLiteral("Not synchronised yet"));
}

TEST(SettingPane, SyncNowFollowsTheStateAndTheAutomaticSetting)
{
    struct Case {
        const char* state;
        bool automatic;
        const char* stateAfter;
        std::vector<std::string> posted;
        int runs;
    };
    // With automatic sync on, a click posts restartInkServerSyncTimer and runs nothing; with it
    // off, the synchronizer runs once unless the state is running. An "error" state is reset to
    // "none" either way, as in {"error", false, "none", {}, 1}.
    const Case cases[] = {
        {"error", false, "none", {}, 1},
        {"error", true, "none", {"restartInkServerSyncTimer"}, 0},
        {"none", true, "none", {"restartInkServerSyncTimer"}, 0},
        {"running", true, "running", {"restartInkServerSyncTimer"}, 0},
        {"running", false, "running", {}, 0},
        {"none", false, "none", {}, 1},
        {"finished", false, "finished", {}, 1},
    };
    for (const Case& c : cases) {
        // A fresh fixture for each case keeps the run count and the posted names from carrying
        // over.
        SettingPaneFixture f;
        f.defaults.set("inkServerSynchronizeState", std::string(c.state));
        f.defaults.set("isAutoSynchronizeOn", c.automatic);
        // Only these two names are recorded; the invalidate name never appears in any expected
        // list.
        fakes::PostedNames posted(f.notifications, {"restartInkServerSyncTimer", "invalidateInkServerSyncTimer"});
        f.show();
        f.outlet<QPushButton>("synchronizeNowButton")->click();
        EXPECT_EQ(f.defaults.stringForKey("inkServerSynchronizeState"), c.stateAfter) << c.state << c.automatic;
        EXPECT_EQ(posted.posted, c.posted) << c.state << c.automatic;
        EXPECT_EQ(f.synchronizer.runs, c.runs) << c.state << c.automatic;
    }
}

TEST(SettingPane, ChoosingALanguageRetitlesFirstThenANewPaneInThatLanguageTakesIndexOne)
{
    SettingPaneFixture f;
    const quorvel::test::LanguageScope korean("ko");
    f.defaults.set("supportingAppLanguage", std::int64_t{0});
    SettingSplitViewController& first = f.show();
    auto* popUp = f.outlet<QComboBox>("languagePopUpButton");
    EXPECT_EQ(popUp->currentText(), QStringLiteral("한국어 (KR)"));
    EXPECT_EQ(textOf(f, "settingTitleTextField"), QStringLiteral("설정"));

    const QPointer<SettingSplitViewController> old = &first;
    std::vector<bool> oldPaneShownAtRetitle;
    // Records whether the old pane is still installed when the retitle is posted; that must be
    // true, so the retitle comes before the reload.
    const platform::ScopedObserver retitle(f.notifications, "leftPanelTitleLanguageShouldChange",
                                           [&](const auto&) { oldPaneShownAtRetitle.push_back(f.host->panel() == old); });
    popUp->activated(1);
    EXPECT_EQ(oldPaneShownAtRetitle, std::vector<bool>{true});
    EXPECT_EQ(f.defaults.value("supportingAppLanguage"), platform::Value{std::int64_t{1}});
    // The old pane is deleted later, through deferred deletion, and the host then holds a new
    // settings pane.
    ASSERT_TRUE(test::processEventsUntil([&] { return deleted(old); }));
    EXPECT_EQ(f.host->kind(), "settingSVC");
    EXPECT_EQ(textOf(f, "settingTitleTextField"), QStringLiteral("Settings"));
    EXPECT_EQ(f.outlet<QComboBox>("languagePopUpButton")->currentText(), QStringLiteral("ENGLISH (EN)"));

    // The language already set is applied again and the pane reloaded all the same.
    const QPointer<SettingSplitViewController> second = &f.pane();
    f.outlet<QComboBox>("languagePopUpButton")->activated(1);
    ASSERT_TRUE(test::processEventsUntil([&] { return deleted(second); }));
    // Choosing English again posts a second retitle, and the pane is reloaded all the same.
    EXPECT_EQ(oldPaneShownAtRetitle.size(), 2u);
    EXPECT_EQ(f.defaults.value("supportingAppLanguage"), platform::Value{std::int64_t{1}});
}
