// The device panel's states, buttons, observers, wipe, import and eject, on a temp folder as volume.
#include "recorder/panel/DevicePanelFixture.h"

#include "fakes/PostedNames.h"
#include "gallery/LanguageScope.h"
#include "recorder/sheet/DataTransferDialog.h"
#include "shell/window/StoryboardFactory.h"
#include "store/files/FileManagerHelper.h"

#include <QLabel>
#include <QPushButton>

#include <thread>

namespace fs = std::filesystem;
using namespace quorvel;
using namespace quorvel::recorder;
using namespace quorvel::recorder::test;
using store::test::writeFile;

namespace {

struct Buttons {
    bool wipe;
    bool import;
    bool operator==(const Buttons&) const = default;
};

// Reads the enabled state of the wipe button (tavoDataInitButton) and the import button
// (tavoDataTransferButton). Tests can then check both at once against a Buttons{wipe, import}
// value.
Buttons buttons(const TavoInfoViewController& panel)
{
    return {panel.outlets().tavoDataInitButton->isEnabled(), panel.outlets().tavoDataTransferButton->isEnabled()};
}

} // namespace

// The list offers 1.0.6 and the device reports 1.0.5, so the update mark shows and the button
// takes its download image. The size fields agree with a volume of 8,000,000,000 bytes with
// 3,500,000,000 free, counted in units of 2^30 bytes: 4.5e9 / 1073741824 ≈ 4.19 used and 8e9 /
// 1073741824 ≈ 7.45 total. Showing the panel once gives exactly one refresh.
TEST_F(DevicePanelFixture, AMountedDeviceShowsItsStorageVersionAndFirmware)
{
    plugIn();
    listAnswer = firmwareList("1.0.6");
    const auto& o = showPanel().outlets();
    EXPECT_FALSE(o.noTavoBox->isVisible());
    EXPECT_TRUE(o.tavoExistBox->isVisible());
    EXPECT_EQ(o.tavoStorageUsingSpaceTextField->text(), "4.19");
    EXPECT_EQ(o.tavoStorageTotalSpaceTextfield->text(), "GB / 7.45GB");
    EXPECT_EQ(o.tavoStorageSpacePencentageTextField->text(), "57 %");
    EXPECT_EQ(o.tavoStorageSpaceImageView->property("imageName").toString(), "ic-graph-5");
    EXPECT_EQ(o.tavoFiremwareVersionTextField->text(), "1.0.5");
    EXPECT_TRUE(o.newFirmwareVersionExistImageView->isVisible());
    EXPECT_TRUE(o.firmwareUpdateButton->isEnabled());
    EXPECT_EQ(o.firmwareUpdateButton->property("imageName").toString(), "btn-firmware-down");
    EXPECT_EQ(refreshes, 1);
}

TEST_F(DevicePanelFixture, WithoutTheMediaPluginTheDevicesBoxSaysRecordingsCannotBeConverted)
{
    plugIn();
    const QLabel* line = showPanel().outlets().conversionUnavailableTextField;
    EXPECT_FALSE(line->isVisible());

    // The panel reads conversionAvailable when it is built. The panel is therefore destroyed and
    // shown anew, and the English language scope pins the text that is compared.
    conversionAvailable = false;
    const quorvel::test::LanguageScope english("en");
    panel.reset();
    showPanel();
    line = panel->outlets().conversionUnavailableTextField;
    EXPECT_TRUE(line->isVisible());
    EXPECT_EQ(line->text(), "Recordings cannot be converted: the media plugin is missing.");
}

TEST_F(DevicePanelFixture, TheVersionIsShownAsPlainTextAndAnUnreadableFileKeepsTheField)
{
    // Mounts the temp volume through the watcher directly and writes a version file holding
    // markup. The field must show that markup literally, with PlainText, so it is never rendered.
    watcher.mount(volume().c_str(), 8'000'000'000, 3'500'000'000);
    writeFile(volume() / "System" / "ver.txt", "[SoftwareVersion]<b>1</b>");
    auto& panel = showPanel();
    EXPECT_EQ(panel.outlets().tavoFiremwareVersionTextField->text(), "<b>1</b>");
    EXPECT_EQ(panel.outlets().tavoFiremwareVersionTextField->textFormat(), Qt::PlainText);

    int other = 0;
    // Three contents that cannot be read: 1 MiB of 'x', a version followed by a byte that is not
    // valid UTF-8, and an empty file. Each is followed by a refresh, and each must leave the
    // earlier "<b>1</b>" in place.
    for (const std::string& unreadable : {std::string(1 << 20, 'x'), std::string("[SoftwareVersion]2\xFF"), std::string()}) {
        writeFile(volume() / "System" / "ver.txt", unreadable);
        // Any device's mount refreshes; the panel shows the first device.
        watcher.mount(("/media/other/KTR-M700-" + std::to_string(++other)).c_str());
        settle();
        EXPECT_EQ(panel.outlets().tavoFiremwareVersionTextField->text(), "<b>1</b>") << unreadable.size();
    }
    // The check compares the list with the text kept.
    EXPECT_EQ(server.received("GET", "/resource/fw20/firmware_all_3.json").size(), 4);
}

TEST_F(DevicePanelFixture, TheButtonsFollowTheAccountAndWhatTheDeviceHolds)
{
    plugIn();
    // The guest with data: no import, but the wipe.
    defaults.set("lastLoginAccount", std::string("Guest"));
    writeFile(volume() / "REC" / "1.wav", "riff");
    showPanel();
    // A guest account on a device with a recording enables the wipe but not the import. Both flags
    // start false.
    EXPECT_EQ(buttons(*panel), (Buttons{true, false}));
    EXPECT_FALSE(flag("isTavoDataInitialized"));
    EXPECT_FALSE(flag("isTavoDataTransfered"));

    // Without an account the import button keeps its state; the wipe follows the device.
    defaults.remove("lastLoginAccount");
    panel->hide();
    panel->show();
    settle();
    // With no account, the import stays as it was (off). A hide/show pair re-runs the panel's
    // appearance logic, and settle lets the queued work finish.
    EXPECT_EQ(buttons(*panel), (Buttons{true, false}));

    // An account that imported, on a device that still holds files: both flags false, both on.
    defaults.set("lastLoginAccount", std::string("a@example.com"));
    defaults.set("isTavoDataTransfered", true);
    defaults.set("isTavoDataInitialized", true);
    panel->hide();
    panel->show();
    settle();
    // The stored flags were set true, but the device still holds files. The refresh sets both
    // flags back to false and enables both buttons.
    EXPECT_EQ(buttons(*panel), (Buttons{true, true}));
    EXPECT_FALSE(flag("isTavoDataInitialized"));
    EXPECT_FALSE(flag("isTavoDataTransfered"));

    // An empty device: both flags true, both off.
    fs::remove_all(volume() / "REC");
    // Only an empty folder remains under PEN_DATA. The device still counts as empty, so both
    // buttons are off and both flags become true.
    fs::create_directories(volume() / "PEN_DATA" / "empty");
    panel->hide();
    panel->show();
    settle();
    EXPECT_EQ(buttons(*panel), (Buttons{false, false}));
    EXPECT_TRUE(flag("isTavoDataInitialized"));
    EXPECT_TRUE(flag("isTavoDataTransfered"));
}

TEST_F(DevicePanelFixture, ObserversAreMadeOnceAndMountsSwitchThePanel)
{
    // With no device, the empty box shows and no firmware list is requested.
    auto& panel = showPanel();
    EXPECT_TRUE(panel.outlets().noTavoBox->isVisible());
    EXPECT_FALSE(panel.outlets().tavoExistBox->isVisible());
    EXPECT_EQ(listRequests(), 0);

    plugIn();
    for (int shown = 1; shown < 3; ++shown) {
        panel.hide();
        panel.show();
        settle();
    }
    // Two re-shows give two refreshes. A later single mount adds exactly one more, which shows
    // that observers were not added again on each show; repeated observers would count one mount
    // more than once.
    ASSERT_EQ(refreshes, 2);
    ASSERT_EQ(listRequests(), 2);

    defaults.set("isTavoDataInitialized", true);
    // Clearing the fixture's mount list means the panel must learn of the device from the
    // watcher's mount event.
    mounts.mounts.clear();
    watcher.mount(volume().c_str(), 8'000'000'000, 3'500'000'000);
    settle();
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(listRequests(), 3);
    EXPECT_TRUE(panel.outlets().tavoExistBox->isVisible());
    EXPECT_EQ(buttons(panel), (Buttons{false, false})) << "an empty device";

    // Mounting and unmounting a different volume changes neither the counts nor the shown box.
    watcher.mount("/media/u/USB STICK");
    watcher.unmount("/media/u/USB STICK");
    settle();
    EXPECT_EQ(refreshes, 3);
    EXPECT_EQ(listRequests(), 3);
    EXPECT_TRUE(panel.outlets().tavoExistBox->isVisible());

    // Unmounting the device switches back to the empty box, but the storage fields keep the last
    // device's values.
    watcher.unmount(volume().c_str());
    settle();
    EXPECT_TRUE(panel.outlets().noTavoBox->isVisible());
    EXPECT_FALSE(panel.outlets().tavoExistBox->isVisible());
    EXPECT_EQ(panel.outlets().tavoStorageUsingSpaceTextField->text(), "4.19") << "kept from the last device";
}

TEST_F(DevicePanelFixture, AWipePostedFromAnotherThreadSetsTheFlagOnTheMainThreadOnly)
{
    plugIn();
    showPanel();
    defaults.set("isTavoDataInitialized", false);
    // The wipe notice is posted from a worker thread. The flag changes only after drainMain runs
    // the main-thread queue.
    std::thread([this] {
        notifications.post(store::TavoDataInitialized, {{std::string(store::TavoDataRemovedKey), true}});
    }).join();
    EXPECT_FALSE(flag("isTavoDataInitialized")) << "not yet: it hops to the main thread";
    drainMain();
    EXPECT_TRUE(flag("isTavoDataInitialized"));

    // Posting with no user info and then clearing the flag before draining proves two things: the
    // handler writes the flag on the main thread, and a missing removed key is treated as true.
    std::thread([this] { notifications.post(store::TavoDataInitialized); }).join();
    defaults.set("isTavoDataInitialized", false);
    drainMain();
    EXPECT_TRUE(flag("isTavoDataInitialized")) << "no answer counts as removed";
}

TEST_F(DevicePanelFixture, AfterItsEndThePanelHearsNothing)
{
    plugIn();
    showPanel();
    // A thread keeps posting while the panel goes.
    std::atomic<bool> stop{false};
    // Keeps posting for up to 2000 notices while the panel is destroyed, so teardown overlaps
    // incoming notices.
    std::thread poster([this, &stop] {
        for (int posts = 0; posts < 2000 && !stop; ++posts)
            notifications.post(store::TavoDataInitialized, {{std::string(store::TavoDataRemovedKey), false}});
    });
    drainMain();
    panel.reset();
    stop = true;
    poster.join();
    drainMain();

    // After teardown, a removed=false notice and a new device mount must leave the flag true and
    // the refresh count unchanged. A live observer would have changed one of them.
    defaults.set("isTavoDataInitialized", true);
    const int before = refreshes;
    std::thread([this] {
        notifications.post(store::TavoDataInitialized, {{std::string(store::TavoDataRemovedKey), false}});
    }).join();
    watcher.mount("/media/u/KTR-M700 second");
    drainMain();
    EXPECT_TRUE(flag("isTavoDataInitialized"));
    EXPECT_EQ(refreshes, before);
}

TEST_F(DevicePanelFixture, AWipeIsAskedForAndRemovesBothFoldersOfTheMountedDevice)
{
    plugIn();
    writeFile(volume() / "REC" / "1.wav", "riff");
    writeFile(volume() / "PEN_DATA" / "a" / "1.pen", "dots");
    auto& panel = showPanel();
    ASSERT_EQ(buttons(panel), (Buttons{true, true}));

    // The wipe runs on the folder worker. Waiting for it and then settling lets its main-thread
    // result land before checking. When the question is refused, nothing is deleted.
    alerts->answerNext(false);
    panel.outlets().tavoDataInitButton->click();
    folders.waitUntilIdle();
    settle();
    EXPECT_TRUE(fs::exists(volume() / "REC" / "1.wav")) << "refused";
    EXPECT_FALSE(flag("isTavoDataTransfered"));

    alerts->answerNext(true);
    panel.outlets().tavoDataInitButton->click();
    folders.waitUntilIdle();
    settle();
    // An accepted wipe removes REC and PEN_DATA but leaves System/ver.txt. It then sets both flags
    // and turns both buttons off. Each click asks the same question once.
    EXPECT_FALSE(fs::exists(volume() / "REC"));
    EXPECT_FALSE(fs::exists(volume() / "PEN_DATA"));
    EXPECT_TRUE(fs::exists(volume() / "System" / "ver.txt"));
    EXPECT_TRUE(flag("isTavoDataInitialized"));
    EXPECT_TRUE(flag("isTavoDataTransfered"));
    EXPECT_EQ(buttons(panel), (Buttons{false, false}));
    EXPECT_EQ(alerts->messages(), (QStringList{"Dialog_Tavo_removeAllData", "Dialog_Tavo_removeAllData"}));
}

TEST_F(DevicePanelFixture, AWipeLeavesALinkedFolderAndSaysSo)
{
    plugIn();
    store::test::TempDir outside;
    writeFile(outside.path() / "precious.txt", "mine");
    fs::create_directories(volume());
    // REC is a directory symlink pointing at a folder outside the volume. The wipe removes the
    // link's sibling PEN_DATA, but leaves the link and the file it points to. It reports failure
    // and keeps the initialized flag false.
    fs::create_directory_symlink(outside.path(), volume() / "REC");
    writeFile(volume() / "PEN_DATA" / "1.pen", "dots");
    auto& panel = showPanel();

    alerts->answerNext(true);
    panel.outlets().tavoDataInitButton->click();
    folders.waitUntilIdle();
    settle();
    EXPECT_TRUE(fs::is_symlink(volume() / "REC"));
    EXPECT_TRUE(fs::exists(outside.path() / "precious.txt"));
    EXPECT_FALSE(fs::exists(volume() / "PEN_DATA"));
    EXPECT_EQ(alerts->messages().last(), "Dialog_Tavo_removeAllData_failed");
    EXPECT_FALSE(flag("isTavoDataInitialized"));
}

TEST_F(DevicePanelFixture, AWipeWithoutTheDeviceStillMountedThereDoesNothing)
{
    // No record at all: not even the flag changes.
    makePanel();
    showPanel();
    panel->logic().tavoDataInitButtonAction();
    EXPECT_FALSE(flag("isTavoDataTransfered"));
    EXPECT_EQ(alerts->messages(), QStringList{"Dialog_Tavo_removeAllData"});

    // The record's folder is no device mount any more.
    plugIn();
    writeFile(volume() / "REC" / "1.wav", "riff");
    panel->hide();
    panel->show();
    settle();
    // The panel has recorded the device. Clearing the mount list means the recorded folder is no
    // longer a device mount, so the wipe leaves the file and reports failure.
    mounts.mounts.clear();
    panel->logic().tavoDataInitButtonAction();
    folders.waitUntilIdle();
    settle();
    EXPECT_TRUE(fs::exists(volume() / "REC" / "1.wav"));
    EXPECT_FALSE(flag("isTavoDataTransfered"));
    EXPECT_EQ(alerts->messages().last(), "Dialog_Tavo_removeAllData_failed");
}

TEST_F(DevicePanelFixture, AnImportIsAskedForAndItsOutcomeHandled)
{
    plugIn();
    writeFile(volume() / "REC" / "1.wav", "riff");
    std::vector<std::function<void(shell::SheetResponse)>> sheets;
    std::vector<std::string> volumes;
    // Builds the logic with a sheet opener that only records the volume and keeps the sheet's
    // completion callback. The test can then end each sheet with a chosen response.
    DevicePanelLogic logic(
        services(),
        [&](const store::ZorStorageInfoData& volume, std::function<void(shell::SheetResponse)> ended) {
            volumes.push_back(volume.filePath.toStdString());
            sheets.push_back(std::move(ended));
            return true;
        },
        [] {});
    fakes::PostedNames posted(notifications, {"restartInkServerSyncTimer"});
    logic.viewWillAppear();
    drainMain();

    alerts->answerNext(false);
    logic.tavoDataTransferButtonAction();
    // The import action defers to the main thread, so no sheet exists until drainMain.
    EXPECT_TRUE(sheets.empty()) << "not before its turn on the main thread";
    drainMain();
    EXPECT_TRUE(sheets.empty()) << "refused";

    defaults.set("isAutoSynchronizeOn", true);
    // OK comes last, so the flag check for Cancel, Stop and Abort cannot be masked by an earlier
    // OK. Only OK sets the transferred flag, triggers one refresh and posts the sync-timer
    // restart.
    for (auto response : {shell::SheetResponse::Cancel, shell::SheetResponse::Stop, shell::SheetResponse::Abort,
                          shell::SheetResponse::OK}) {
        alerts->answerNext(true);
        logic.tavoDataTransferButtonAction();
        drainMain();
        ASSERT_FALSE(sheets.empty());
        const int before = refreshes;
        sheets.back()(response);
        EXPECT_EQ(flag("isTavoDataTransfered"), response == shell::SheetResponse::OK) << shell::rawValue(response);
        drainMain();
        if (response != shell::SheetResponse::OK) {
            EXPECT_EQ(refreshes, before) << shell::rawValue(response);
            EXPECT_TRUE(posted.posted.empty()) << shell::rawValue(response);
        } else {
            EXPECT_EQ(refreshes, before + 1);
            EXPECT_EQ(posted.posted, std::vector<std::string>{"restartInkServerSyncTimer"});
        }
    }
    EXPECT_EQ(volumes.size(), 4u);
    // The sheet receives the volume as the text of its folder URL.
    EXPECT_EQ(volumes.front(), store::urlText(store::folderUrl(volume())).toStdString());

    defaults.set("isAutoSynchronizeOn", false);
    alerts->answerNext(true);
    logic.tavoDataTransferButtonAction();
    drainMain();
    sheets.back()(shell::SheetResponse::OK);
    EXPECT_TRUE(flag("isTavoDataTransfered"));
    drainMain();
    // With automatic synchronisation off, OK still sets the flag, but nothing new is posted; the
    // count stays at the one post from the earlier OK.
    EXPECT_EQ(posted.posted.size(), 1u) << "never without automatic synchronisation";
}

TEST_F(DevicePanelFixture, EjectTakesTheDevicesFolderWithoutAQuestion)
{
    makePanel();
    showPanel();
    // Without a device record, eject does nothing. After a refresh records the device, a click
    // ejects the volume's folder and shows no alert.
    panel->logic().tavoDisconnectButtonAction();
    EXPECT_TRUE(ejected.empty()) << "no record";

    plugIn();
    panel->hide();
    panel->show();
    settle();
    panel->outlets().tavoDisconnectButton->click();
    EXPECT_EQ(ejected, std::vector<fs::path>{volume()});
    EXPECT_TRUE(alerts->shown().empty());
}

TEST_F(DevicePanelFixture, TheImportSheetOpensOverThePanelsWindowWithTheDevice)
{
    // The factory's sheet, as the program makes it; where it stood is noted when it ends.
    QWidget* sheetParent = nullptr;
    std::optional<Qt::WindowModality> sheetModality;
    // Uses the real DataTransferDialog. When its transfer ends, it records where it stood: its
    // parent widget and its modality.
    views.registerMaker(shell::storyboard::dataTransferVC, [&] {
        auto* sheet = new DataTransferDialog(nullptr);
        QObject::connect(sheet, &DataTransferDialog::transferEnded, [&, sheet] {
            sheetParent = sheet->parentWidget();
            sheetModality = sheet->windowModality();
        });
        return sheet;
    });
    defaults.set(
        "tavoPenDataDestination",
        QUrl::fromLocalFile(QString::fromStdString((dir.path() / "TavoData").string())).toString().toStdString());
    fakes::PostedNames posted(notifications, {"restartInkServerSyncTimer"});
    defaults.set("isAutoSynchronizeOn", true);
    plugIn();
    QWidget window;
    window.resize(700, 500);
    makePanel().setParent(&window);
    // The fixture keeps the panel: it leaves the window before the window goes.
    const std::unique_ptr<QWidget, void (*)(QWidget*)> leave(panel.get(), [](QWidget* view) { view->setParent(nullptr); });
    window.show();
    settle();

    // The device holds nothing: the sheet says so and ends with OK.
    panel->logic().tavoDataTransferButtonAction();
    // The device holds no files. The run ends when the sync-timer restart is posted, which happens
    // only after the sheet ends with OK. The sheet was parented to the window and was
    // window-modal, after the confirm question and the empty-data message.
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return !posted.posted.empty(); }));
    EXPECT_EQ(sheetParent, &window);
    EXPECT_EQ(sheetModality, Qt::WindowModal);
    EXPECT_EQ(alerts->messages(), (QStringList{"Dialog_Tavo_checkTransfer", "Dialog_Tavo_dataIsEmpty"}));
    EXPECT_TRUE(flag("isTavoDataTransfered"));
}
