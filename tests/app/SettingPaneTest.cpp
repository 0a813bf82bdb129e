// The settings pane offscreen: switches and their labels, start at login, the folder and the guest's
// pane.
#include "SettingPaneFixture.h"

#include "fakes/PostedNames.h"

#include <QProcess>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <thread>

using namespace quorvel;
using namespace quorvel::app;
using quorvel::app::testing::HeldMainQueue;
using quorvel::app::testing::SettingPaneFixture;
using quorvel::app::testing::stored;
using quorvel::app::testing::textOf;

namespace {

// One switch on the pane: the object names of its check box and of the label beside it, and the
// settings key that both of them write.
struct SwitchRow {
    const char* checkBox;
    const char* label;
    const char* key;
};

// Each row goes through the same two loops below, so adding a switch to the pane means adding one
// row here with its three names exactly as the pane and the store spell them.
const SwitchRow kSwitches[] = {
    {"addStartUpApplicationCheckBox", "addStartUpApplicationTextField", "isStartUpProgram"},
    {"minimizeWhenCancelButtonCllickedCheckBox", "minimizeWhenCancelButtonCllickedTextField", "isCancelButtonMinimizeApplication"},
    {"goToTavoInfoViewWhenConnectedCheckBox", "goToTavoInfoViewWhenConnectedTextField", "goToTavoVCWhenTavoConnected"},
    {"autoSynchronizeCheckBox", "autoSynchronizeTextField", "isAutoSynchronizeOn"},
    {"noticeDeviceConnectionCheckBox", "noticeDeviceConnectionTextField", "notiWhenDeviceConnected"},
    {"noticeBatteryLevelCheckBox", "noticeBatteryLevelTextField", "isBattryLevelNotiOn"},
    {"noticeBGMCheckBox", "noticeBGMTextField", "isBGMOn"},
};

} // namespace

// Per row, a click on the box flips the stored key and a click on the label flips it back, so
// every row ends where it started and the box must agree with the store. The second loop runs
// after a hide and show of the same pane object. A label that toggled twice there would leave the
// value unchanged and fail the check.
TEST(SettingPane, EachBoxAndItsLabelStoreTrueAndFalseOneToggleAClickAlsoWhenShownAgain)
{
    SettingPaneFixture f;
    // Keeps, in order, only the two synchronisation-timer names among everything the pane posts to
    // the fixture's notifications.
    fakes::PostedNames posted(f.notifications, {"restartInkServerSyncTimer", "invalidateInkServerSyncTimer"});
    f.show();
    for (const SwitchRow& row : kSwitches) {
        auto* box = f.outlet<QCheckBox>(row.checkBox);
        auto* label = f.outlet<QLabel>(row.label);
        ASSERT_TRUE(box && label) << row.checkBox;
        // Read from the box instead of assumed, because the stored defaults decide where each
        // switch starts.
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
    // The expected count is one bookmark load for each of the two showings, the fixture's show()
    // and the same pane shown again.
    EXPECT_EQ(f.bookmarkLoads, 2);
}

// Runs twice with the stored choice set to true, once with a tray and once without. Without a tray
// the box is disabled and shows off although true is stored, and the explanation label is visible.
// Three clicks must then leave true in place. With a tray the same clicks take true to false, true
// and false. A last fixture checks the explanation's exact wording.
TEST(SettingPane, WithoutATrayKeepingQuorvelRunningIsOffDisabledAndSaysWhyLeavingTheStoredChoice)
{
    for (const bool tray : {true, false}) {
        SCOPED_TRACE(tray);
        SettingPaneFixture f;
        f.hasTray = tray;
        f.defaults.set("isCancelButtonMinimizeApplication", true);
        f.show();
        auto* box = f.outlet<QCheckBox>("minimizeWhenCancelButtonCllickedCheckBox");
        EXPECT_EQ(box->isEnabled(), tray);
        // Without a tray the box shows off while the store still holds true, so what is displayed
        // and what is stored differ on purpose.
        EXPECT_EQ(box->isChecked(), tray);
        EXPECT_EQ(f.outlet<QLabel>("minimizeWhenClosedNoTrayTextField")->isVisible(), !tray);
        // Box, label, label: three flips with a tray, so the store ends at !tray; without one none
        // of them may write.
        QTest::mouseClick(box, Qt::LeftButton);
        QTest::mouseClick(f.outlet<QLabel>("minimizeWhenCancelButtonCllickedTextField"), Qt::LeftButton);
        QTest::mouseClick(f.outlet<QLabel>("minimizeWhenCancelButtonCllickedTextField"), Qt::LeftButton);
        // With a tray: off, on, off; without one nothing changes, for a later desktop with a tray.
        EXPECT_EQ(stored(f, "isCancelButtonMinimizeApplication"), !tray);
    }
    // A fresh fixture with no stored choice, used only to read the explanation text.
    SettingPaneFixture f;
    f.hasTray = false;
    f.show();
    EXPECT_EQ(textOf(f, "minimizeWhenClosedNoTrayTextField"),
              QStringLiteral("This desktop has no system tray, so closing the window quits Quorvel."));
}

// The registered default is true, yet the box reflects whether an autostart entry exists. Opening
// must not create the folder. Checking the box writes an entry that desktop-file-validate accepts,
// which needs that tool on the PATH. A second show() builds a new pane that reads the entry back.
// Its label click then deletes the file, stores false and raises no alert.
TEST(SettingPane, StartAtLoginWritesAnEntryTheDesktopAcceptsAndRemovesIt)
{
    SettingPaneFixture f;
    // show() returns the pane it built, so the box is looked up on that pane directly.
    auto* box = f.show().findChild<QCheckBox*>(QStringLiteral("addStartUpApplicationCheckBox"));
    // The registered default is on, yet nothing is registered: the box shows off, and opening wrote nothing.
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(QDir(f.autostart).exists());
    // The default is still the registered true; only the displayed state is false.
    EXPECT_EQ(f.defaults.value("isStartUpProgram"), platform::Value{true});

    QTest::mouseClick(box, Qt::LeftButton);
    ASSERT_TRUE(f.loginItem.isEnabled());
    EXPECT_TRUE(stored(f, "isStartUpProgram"));
    QProcess validate;
    validate.start(QStringLiteral("desktop-file-validate"), QStringList{f.loginItem.entryPath()});
    // waitForFinished returns false when the tool cannot be started, which fails the test here
    // instead of at the exit code.
    ASSERT_TRUE(validate.waitForFinished());
    EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();

    // A new pane shows what is there.
    EXPECT_TRUE(f.show().findChild<QCheckBox*>(QStringLiteral("addStartUpApplicationCheckBox"))->isChecked());
    // The label click turns start at login off again on the new pane.
    QTest::mouseClick(f.outlet<QLabel>("addStartUpApplicationTextField"), Qt::LeftButton);
    EXPECT_FALSE(QFile::exists(f.loginItem.entryPath()));
    EXPECT_FALSE(stored(f, "isStartUpProgram"));
    EXPECT_TRUE(f.alerts->shown().empty());
}

// A regular file sits at the autostart folder's path, so creating the folder fails whatever the
// permissions. The click must put the box back off, keep the key false and raise exactly one
// alert. The alert's text starts with the fixed wording and includes the blocked path.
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

// With the fixture's launcher file removed, turning start at login on through its label must fail
// the same way as a write failure: box off, key false, one alert and no entry file.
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

// The label shows a stored folder as a local path, underlined. Clicking it opens the folder's file
// URL, and the help button opens the fixed help address. A guest's pane opens nothing even with
// the same folder stored.
TEST(SettingPane, TheRecordingFolderOpensAsALocalFolderForAnAccountOnly)
{
    // Stored as the program stores it, a space of the path left as it is in the URL.
    QTemporaryDir folder(QDir::tempPath() + QStringLiteral("/My Recordings-XXXXXX"));
    const QString url = QUrl::fromLocalFile(folder.path()).toString();
    {
        SettingPaneFixture f;
        f.show();
        // This click comes before any folder is stored. The later check that exactly one URL was
        // opened shows that this click opened nothing.
        QTest::mouseClick(f.outlet<QLabel>("saveLocationTextField"), Qt::LeftButton);  // no folder stored yet
        f.defaults.set("tavoPenDataDestination", url.toStdString());
        // A second show() builds a new pane, which reads the folder stored just before.
        f.show();
        auto* location = f.outlet<QLabel>("saveLocationTextField");
        EXPECT_EQ(location->text(), folder.path());
        EXPECT_TRUE(location->font().underline());
        QTest::mouseClick(location, Qt::LeftButton);
        EXPECT_EQ(f.opener.opened, QList<QUrl>{QUrl::fromLocalFile(folder.path())});
        f.outlet<QPushButton>("synchronizeHelpButton")->click();
        // The help button appends a second URL after the folder's.
        ASSERT_EQ(f.opener.opened.size(), 2);
        EXPECT_EQ(f.opener.opened.back(), QUrl(QStringLiteral("https://quorvel.app/en/help/sync")));
    }
    // Same stored folder, but the account is the guest's.
    SettingPaneFixture guest("Guest");
    guest.defaults.set("tavoPenDataDestination", url.toStdString());
    guest.show();
    QTest::mouseClick(guest.outlet<QLabel>("saveLocationTextField"), Qt::LeftButton);
    EXPECT_TRUE(guest.opener.opened.isEmpty());
}

// The guest's pane replaces the folder text, disables the automatic-sync box while still showing
// the stored false, and hides the sync-now button. Its state line is the fixed sign-in prompt, and
// its error line is empty although "error" is stored. A label click must not write. A later state
// change made off the main thread must leave nothing for the main queue and must not change the
// text.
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
    // The write happened on another thread and was joined. pump() returning 0 means nothing was
    // posted for the main thread to run.
    EXPECT_EQ(queue.pump(), 0);
    EXPECT_EQ(textOf(f, "synchronizeStateTextField"), QStringLiteral("Sign in to synchronise your notes."));
}

// An absent account, an empty one and lowercase "guest" all give the ordinary pane with the
// sync-now button shown.
TEST(SettingPane, OnlyTheExactTextGuestMakesTheGuestsPane)
{
    for (const std::optional<std::string>& account :
         {std::optional<std::string>(), std::optional<std::string>(""), std::optional<std::string>("guest")}) {
        SettingPaneFixture f(account);
        EXPECT_FALSE(f.show().isGuestPane());
        EXPECT_FALSE(f.outlet<QPushButton>("synchronizeNowButton")->isHidden());
    }
}
