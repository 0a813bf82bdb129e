// The settings pane offscreen: switches and their labels, start at login, the synchronisation's
// state from other threads, sync-now, the language reload, the folder and the guest's pane.
#include "SettingPaneFixture.h"

#include "fakes/PostedNames.h"
#include "platform/MainQueue.h"
#include "platform/QtMainDispatcher.h"

#include <QComboBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>
#include <thread>

using namespace quorvel;
using namespace quorvel::app;
using quorvel::app::testing::SettingPaneFixture;

namespace {

struct SwitchRow {
    const char* checkBox;
    const char* label;
    const char* key;
};

const SwitchRow kSwitches[] = {
    {"addStartUpApplicationCheckBox", "addStartUpApplicationTextField", "isStartUpProgram"},
    {"minimizeWhenCancelButtonCllickedCheckBox", "minimizeWhenCancelButtonCllickedTextField", "isCancelButtonMinimizeApplication"},
    {"goToTavoInfoViewWhenConnectedCheckBox", "goToTavoInfoViewWhenConnectedTextField", "goToTavoVCWhenTavoConnected"},
    {"autoSynchronizeCheckBox", "autoSynchronizeTextField", "isAutoSynchronizeOn"},
    {"noticeDeviceConnectionCheckBox", "noticeDeviceConnectionTextField", "notiWhenDeviceConnected"},
    {"noticeBatteryLevelCheckBox", "noticeBatteryLevelTextField", "isBattryLevelNotiOn"},
    {"noticeBGMCheckBox", "noticeBGMTextField", "isBGMOn"},
};

bool stored(const SettingPaneFixture& f, const char* key)
{
    const auto value = platform::valueAs<bool>(f.defaults.value(key));
    return value.value_or(false);
}

QString textOf(const SettingPaneFixture& f, const char* name)
{
    return f.outlet<QLabel>(name)->text();
}

// The main queue held until pumped; the event loop's own again afterwards.
struct HeldMainQueue {
    HeldMainQueue() { queue.emplace(); }
    ~HeldMainQueue()
    {
        queue.reset();
        platform::installQtMainDispatcher();
    }
    int pump() { return queue->pump(); }
    std::optional<platform::ManualMainQueue> queue;
};

bool deleted(const QPointer<SettingSplitViewController>& pane)
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return pane.isNull();
}

} // namespace

TEST(SettingPane, EachBoxAndItsLabelStoreTrueAndFalseOneToggleAClickAlsoWhenShownAgain)
{
    SettingPaneFixture f;
    fakes::PostedNames posted(f.notifications, {"restartInkServerSyncTimer", "invalidateInkServerSyncTimer"});
    f.show();
    for (const SwitchRow& row : kSwitches) {
        auto* box = f.outlet<QCheckBox>(row.checkBox);
        auto* label = f.outlet<QLabel>(row.label);
        ASSERT_TRUE(box && label) << row.checkBox;
        const bool start = box->isChecked();
        QTest::mouseClick(box, Qt::LeftButton);
        EXPECT_EQ(stored(f, row.key), !start) << row.key;
        QTest::mouseClick(label, Qt::LeftButton);
        EXPECT_EQ(stored(f, row.key), start) << row.key;
        EXPECT_EQ(box->isChecked(), start) << row.key;
    }
    // Shown again without being replaced: still one toggle a label click.
    f.pane().hide();
    f.pane().show();
    for (const SwitchRow& row : kSwitches) {
        const bool before = f.outlet<QCheckBox>(row.checkBox)->isChecked();
        QTest::mouseClick(f.outlet<QLabel>(row.label), Qt::LeftButton);
        EXPECT_EQ(stored(f, row.key), !before) << row.key;
    }
    // Automatic synchronisation on and off drives the main view's tick: off, on, then off again.
    EXPECT_EQ(posted.posted, (std::vector<std::string>{"invalidateInkServerSyncTimer", "restartInkServerSyncTimer",
                                                        "invalidateInkServerSyncTimer"}));
    EXPECT_EQ(f.bookmarkLoads, 2);
}

TEST(SettingPane, StartAtLoginWritesAnEntryTheDesktopAcceptsAndRemovesIt)
{
    SettingPaneFixture f;
    auto* box = f.show().findChild<QCheckBox*>(QStringLiteral("addStartUpApplicationCheckBox"));
    // The registered default is on, yet nothing is registered: the box shows off, and opening wrote nothing.
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(QDir(f.autostart).exists());
    EXPECT_EQ(f.defaults.value("isStartUpProgram"), platform::Value{true});

    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(f.loginItem.isEnabled());
    EXPECT_TRUE(stored(f, "isStartUpProgram"));
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), QStringList{f.loginItem.entryPath()});
    ASSERT_TRUE(validate.waitForFinished());
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();

    // A new pane shows what is there.
    EXPECT_TRUE(f.show().findChild<QCheckBox*>(QStringLiteral("addStartUpApplicationCheckBox"))->isChecked());
    QTest::mouseClick(f.outlet<QLabel>("addStartUpApplicationTextField"), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(f.loginItem.entryPath()));
    EXPECT_FALSE(stored(f, "isStartUpProgram"));
    EXPECT_TRUE(f.alerts->shown().empty());
}

TEST(SettingPane, AStartAtLoginThatCannotBeWrittenAlertsAndPutsTheBoxBack)
{
    SettingPaneFixture f;
    // A plain file where the autostart folder belongs: no one can make the folder, root included.
    QDir().mkpath(f.root.filePath(QStringLiteral("config")));
    QFile blocker(f.autostart);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();

    auto* box = f.show().findChild<QCheckBox*>(QStringLiteral("addStartUpApplicationCheckBox"));
    QTest::mouseClick(box, Qt::LeftButton);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(stored(f, "isStartUpProgram"));
    ASSERT_EQ(f.alerts->shown().size(), 1u);
    const QString message = f.alerts->shown().front().message;
    EXPECT_TRUE(message.startsWith(QStringLiteral("Quorvel could not change whether it starts at login: "))) << message.toStdString();
    EXPECT_TRUE(message.contains(f.autostart)) << message.toStdString();
}

TEST(SettingPane, AMissingLauncherIsAFailureToo)
{
    SettingPaneFixture f;
    QFile::remove(f.root.filePath(QStringLiteral("bin/quorvel-autolauncher")));
    auto* box = f.show().findChild<QCheckBox*>(QStringLiteral("addStartUpApplicationCheckBox"));
    QTest::mouseClick(f.outlet<QLabel>("addStartUpApplicationTextField"), Qt::LeftButton);
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(stored(f, "isStartUpProgram"));
    EXPECT_EQ(f.alerts->shown().size(), 1u);
    EXPECT_FALSE(QFile::exists(f.loginItem.entryPath()));
}

TEST(SettingPane, StateWrittenOnAnotherThreadShowsOnlyOnceTheMainQueueRuns)
{
    SettingPaneFixture f;
    f.show();
    HeldMainQueue queue;
    const auto writeFromWorker = [&](platform::Value state) {
        std::thread([&] { f.defaults.set("inkServerSynchronizeState", state); }).join();
    };
    EXPECT_EQ(textOf(f, "synchronizeStateTextField"), QStringLiteral("Not synchronised yet"));

    writeFromWorker(std::string("running"));
    EXPECT_EQ(textOf(f, "synchronizeStateTextField"), QStringLiteral("Not synchronised yet"));
    queue.pump();
    EXPECT_EQ(textOf(f, "synchronizeStateTextField"), QStringLiteral("Synchronising…"));

    writeFromWorker(std::string("error"));
    queue.pump();
    EXPECT_TRUE(textOf(f, "synchronizeStateTextField").isEmpty());
    EXPECT_EQ(textOf(f, "synchronizeErrorTextField"), QStringLiteral("Your sign-in has expired. Please sign in again."));

    // Hidden, the pane no longer follows; replaced, the old one is gone and a late post finds nothing.
    f.pane().hide();
    writeFromWorker(std::string("running"));
    queue.pump();
    EXPECT_TRUE(textOf(f, "synchronizeStateTextField").isEmpty());
    f.pane().show();
    const QPointer<SettingSplitViewController> old = &f.pane();
    writeFromWorker(std::string("finished"));
    f.show();
    ASSERT_TRUE(deleted(old));
    writeFromWorker(std::string("none"));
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
        SettingPaneFixture f;
        f.defaults.set("inkServerSynchronizeState", std::string(c.state));
        f.defaults.set("isAutoSynchronizeOn", c.automatic);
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
    shell::setLanguage("ko");
    f.defaults.set("supportingAppLanguage", std::int64_t{0});
    SettingSplitViewController& first = f.show();
    auto* popUp = f.outlet<QComboBox>("languagePopUpButton");
    EXPECT_EQ(popUp->currentText(), QStringLiteral("한국어 (KR)"));
    EXPECT_EQ(textOf(f, "settingTitleTextField"), QStringLiteral("설정"));

    const QPointer<SettingSplitViewController> old = &first;
    std::vector<bool> oldPaneShownAtRetitle;
    const platform::ScopedObserver retitle(f.notifications, "leftPanelTitleLanguageShouldChange",
                                           [&](const auto&) { oldPaneShownAtRetitle.push_back(f.host->panel() == old); });
    popUp->activated(1);
    EXPECT_EQ(oldPaneShownAtRetitle, std::vector<bool>{true});
    EXPECT_EQ(f.defaults.value("supportingAppLanguage"), platform::Value{std::int64_t{1}});
    ASSERT_TRUE(test::processEventsUntil([&] { return deleted(old); }));
    EXPECT_EQ(f.host->kind(), "settingSVC");
    EXPECT_EQ(textOf(f, "settingTitleTextField"), QStringLiteral("Settings"));
    EXPECT_EQ(f.outlet<QComboBox>("languagePopUpButton")->currentText(), QStringLiteral("ENGLISH (EN)"));

    // The language already set is applied again and the pane reloaded all the same.
    const QPointer<SettingSplitViewController> second = &f.pane();
    f.outlet<QComboBox>("languagePopUpButton")->activated(1);
    ASSERT_TRUE(test::processEventsUntil([&] { return deleted(second); }));
    EXPECT_EQ(oldPaneShownAtRetitle.size(), 2u);
    EXPECT_EQ(f.defaults.value("supportingAppLanguage"), platform::Value{std::int64_t{1}});
    shell::setLanguage("en");
}

TEST(SettingPane, TheRecordingFolderOpensAsALocalFolderForAnAccountOnly)
{
    QTemporaryDir folder;
    const QString url = QUrl::fromLocalFile(folder.path()).toString();
    {
        SettingPaneFixture f;
        f.show();
        QTest::mouseClick(f.outlet<QLabel>("saveLocationTextField"), Qt::LeftButton);  // no folder stored yet
        f.defaults.set("tavoPenDataDestination", url.toStdString());
        f.show();
        auto* location = f.outlet<QLabel>("saveLocationTextField");
        EXPECT_EQ(location->text(), folder.path());
        EXPECT_TRUE(location->font().underline());
        QTest::mouseClick(location, Qt::LeftButton);
        EXPECT_EQ(f.opener.opened, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
        f.outlet<QPushButton>("synchronizeHelpButton")->click();
        ASSERT_EQ(f.opener.opened.size(), 2);
        EXPECT_EQ(f.opener.opened.back(), QUrl(QStringLiteral("https://quorvel.app/en/help/sync")));
    }
    SettingPaneFixture guest("Guest");
    guest.defaults.set("tavoPenDataDestination", url.toStdString());
    guest.show();
    QTest::mouseClick(guest.outlet<QLabel>("saveLocationTextField"), Qt::LeftButton);
    EXPECT_TRUE(guest.opener.opened.isEmpty());
}

TEST(SettingPane, TheGuestSeesTheSwitchesButNoFolderOrSynchronisation)
{
    SettingPaneFixture f("Guest");
    f.defaults.set("isAutoSynchronizeOn", false);
    f.defaults.set("inkServerSynchronizeState", std::string("error"));
    HeldMainQueue queue;
    SettingSplitViewController& pane = f.show();
    EXPECT_TRUE(pane.isGuestPane());
    EXPECT_EQ(textOf(f, "saveLocationTextField"), QStringLiteral("Not available in guest mode"));
    auto* automatic = f.outlet<QCheckBox>("autoSynchronizeCheckBox");
    EXPECT_FALSE(automatic->isEnabled());
    EXPECT_FALSE(automatic->isChecked());  // disabled, still showing what is stored
    EXPECT_TRUE(f.outlet<QPushButton>("synchronizeNowButton")->isHidden());
    EXPECT_EQ(textOf(f, "synchronizeStateTextField"), QStringLiteral("Sign in to synchronise your notes."));
    EXPECT_TRUE(textOf(f, "synchronizeErrorTextField").isEmpty());

    QTest::mouseClick(f.outlet<QLabel>("autoSynchronizeTextField"), Qt::LeftButton);
    EXPECT_FALSE(stored(f, "isAutoSynchronizeOn"));
    // No observer: a later state changes nothing here.
    std::thread([&] { f.defaults.set("inkServerSynchronizeState", std::string("running")); }).join();
    EXPECT_EQ(queue.pump(), 0);
    EXPECT_EQ(textOf(f, "synchronizeStateTextField"), QStringLiteral("Sign in to synchronise your notes."));
}

TEST(SettingPane, OnlyTheExactTextGuestMakesTheGuestsPane)
{
    for (const std::optional<std::string>& account :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("guest")}) {
        SettingPaneFixture f(account);
        EXPECT_FALSE(f.show().isGuestPane());
        EXPECT_FALSE(f.outlet<QPushButton>("synchronizeNowButton")->isHidden());
    }
}
