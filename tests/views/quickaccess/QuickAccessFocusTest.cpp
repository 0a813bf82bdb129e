// The boxes' focus machine as a table of its transitions, on a temporary device folder and
// "Bookmarks.dict"; and the device's version file.
#include "QuickAccessBoxesFixture.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

using namespace quorvel;
using namespace quorvel::views;
using Box = FocusedQuickAccessBox;
using Effects = QuickAccessEffects;

namespace {

// The identifiers the effects give the right item, compared as text by describe().
const std::string_view management = "managementSVC";
const std::string_view tavoPanel = "tavoInfoVC";
const std::string_view settingsItem = "settingSVC";

// Focusing the device box clears the list's marks, lights the box and installs the device panel,
// in that order.
const Effects tavoFocus{focus::ClearMarks{}, focus::Look{Box::TavoBox}, focus::RightItem{tavoPanel}};

// Flattens effects into one string with each effect followed by "; ", so EXPECT_EQ compares whole
// sequences in order and prints them; an empty list gives "". For example, tavoFocus becomes
// "clear; look N; right tavoInfoVC; ", where N is the box's enum value.
std::string describe(const Effects& effects)
{
    std::string text;
    for (const QuickAccessEffect& effect : effects) {
        text += std::visit(
            [](const auto& step) -> std::string {
                using T = std::decay_t<decltype(step)>;
                // if constexpr picks the branch for the effect's type at compile time; any type
                // not matched above must have a key member, or the final branch fails to compile.
                if constexpr (std::is_same_v<T, focus::Look>)
                    return "look " + std::to_string(static_cast<int>(step.box));
                else if constexpr (std::is_same_v<T, focus::RightItem>)
                    return "right " + std::string(step.identifier);
                else if constexpr (std::is_same_v<T, focus::ClearMarks>)
                    return "clear";
                else if constexpr (std::is_same_v<T, focus::AskPermission>)
                    return "ask " + step.deviceName.toStdString();
                else if constexpr (std::is_same_v<T, focus::OpenPermissionPanel>)
                    return "panel " + step.filePath.toStdString();
                else if constexpr (std::is_same_v<T, focus::SaveBookmark>)
                    return "save " + step.folder.toString().toStdString();
                else if constexpr (std::is_same_v<T, focus::WrongPermission>)
                    return "wrong " + step.deviceName.toStdString();
                else
                    return "open " + std::string(step.key);
            },
            effect);
        text += "; ";
    }
    return text;
}

class QuickAccessFocusTest : public ::testing::Test {
protected:
    // Returns the first device volume the store finds among the fake mounts, or none when it finds
    // no list.
    std::optional<store::ZorStorageInfoData> record() const
    {
        const auto volumes = store::tavoStorageInfoListFrom(mounts.mounts);
        return volumes ? std::optional(volumes->front()) : std::nullopt;
    }

    fakes::FakeMounts mounts;
    test::TavoWorld device{mounts};
    // Declared after device, so the device's access object exists when the machine is built on it.
    QuickAccessFocus machine{device.tavo};
};

} // namespace

TEST_F(QuickAccessFocusTest, ThePensAndSettingsBoxes)
{
    // Rows are keyed by starting box and by whether the list has a pen selected. From another box
    // without a selection, the pens look and the management panel are set; from settings with a
    // selection, only the look. When already focused, marks are cleared and the panel reinstalled
    // without a selection, and nothing happens with one.
    const struct {
        Box from;
        bool selection;
        Effects effects;
    } pens[] = {
        {Box::None, false, {focus::Look{Box::QuorvelBox}, focus::RightItem{management}}},
        {Box::TavoBox, false, {focus::Look{Box::QuorvelBox}, focus::RightItem{management}}},
        {Box::SettingBox, false, {focus::Look{Box::QuorvelBox}, focus::RightItem{management}}},
        {Box::SettingBox, true, {focus::Look{Box::QuorvelBox}}},
        {Box::QuorvelBox, false, {focus::ClearMarks{}, focus::RightItem{management}}},
        {Box::QuorvelBox, true, {}},
    };
    // A failure prints the starting box and the selection flag.
    for (const auto& row : pens)
        EXPECT_EQ(describe(machine.pensBoxClicked(row.from, row.selection)), describe(row.effects))
            << static_cast<int>(row.from) << row.selection;

    // From any box but settings, the settings box clears the marks, lights itself and installs the
    // settings item.
    const Effects toSettings{focus::ClearMarks{}, focus::Look{Box::SettingBox}, focus::RightItem{settingsItem}};
    for (const Box from : {Box::None, Box::QuorvelBox, Box::TavoBox})
        EXPECT_EQ(describe(machine.settingBoxClicked(from)), describe(toSettings));
    // A second click keeps the pane.
    EXPECT_TRUE(machine.settingBoxClicked(Box::SettingBox).empty());
}

TEST_F(QuickAccessFocusTest, TheTavoBoxAsksUnlessTheConsentAndTheVersionFileAreThere)
{
    // No device: the device panel, every time, focused or not.
    for (const Box from : {Box::None, Box::QuorvelBox, Box::TavoBox, Box::SettingBox})
        EXPECT_EQ(describe(machine.tavoBoxClicked(from, std::nullopt, true)), describe(tavoFocus));

    device.mountDevice("1.0");
    // The device is mounted but the device box is already focused, so nothing happens.
    EXPECT_TRUE(machine.tavoBoxClicked(Box::TavoBox, record(), true).empty());
    const Effects askOffice{focus::AskPermission{QStringLiteral("KTR-M700 Office")}};
    // With no bookmark yet it asks, naming the volume as the store records it.
    EXPECT_EQ(describe(machine.tavoBoxClicked(Box::QuorvelBox, record(), true)), describe(askOffice)) << "no bookmark";
    device.grant();
    EXPECT_EQ(describe(machine.tavoBoxClicked(Box::QuorvelBox, record(), true)), describe(tavoFocus)) << "bookmark and 1.0";
    // Without a record the question uses a different name for the device.
    EXPECT_EQ(describe(machine.tavoBoxClicked(Box::QuorvelBox, std::nullopt, true)),
              describe({focus::AskPermission{QStringLiteral("KTR-M700")}}))
        << "no record";
    // With the last argument false there is nowhere to ask, so nothing happens at all.
    EXPECT_TRUE(machine.tavoBoxClicked(Box::QuorvelBox, std::nullopt, false).empty()) << "no window to ask in";

    // An empty version file counts as missing, so it asks again despite the bookmark.
    QFile::resize(device.devicePath + QStringLiteral("/System/ver.txt"), 0);
    EXPECT_EQ(describe(machine.tavoBoxClicked(Box::SettingBox, record(), true)), describe(askOffice)) << "empty version";
    QFile::remove(device.devicePath + QStringLiteral("/System/ver.txt"));
    EXPECT_EQ(describe(machine.tavoBoxClicked(Box::SettingBox, record(), true)), describe(askOffice)) << "no version";
}

TEST_F(QuickAccessFocusTest, TheAnswersToTheQuestionAndTheChooser)
{
    // Refused: the settings pane stays, anything else gives way to the management panel.
    EXPECT_TRUE(machine.permissionAnswered(false, std::string(settingsItem)).empty());
    EXPECT_EQ(describe(machine.permissionAnswered(false, std::string(tavoPanel))), describe({focus::RightItem{management}}));
    EXPECT_EQ(describe(machine.permissionAnswered(false, std::string("penInfoSVC"))), describe({focus::RightItem{management}}));
    // With no current right item, a refusal changes nothing.
    EXPECT_TRUE(machine.permissionAnswered(false, std::nullopt).empty());
    // Granted, with the device gone meanwhile: nothing.
    EXPECT_TRUE(machine.permissionAnswered(true, std::string(management)).empty());
    device.mountDevice();
    // Once the device is mounted, the grant opens the chooser at the device's URL text with its
    // name.
    EXPECT_EQ(describe(machine.permissionAnswered(true, std::string(management))),
              describe({focus::OpenPermissionPanel{device.deviceUrl(), QStringLiteral("KTR-M700 Office")}}));

    const QUrl root = store::folderUrl(device.devicePath.toStdString());
    const QUrl subfolder = store::folderUrl((device.devicePath + QStringLiteral("/System")).toStdString());
    // A cancelled chooser does nothing, whatever folder it held.
    EXPECT_TRUE(machine.permissionPanelFinished(false, root, device.deviceUrl(), record()).empty());
    Effects saved{focus::SaveBookmark{root}};
    saved.insert(saved.end(), tavoFocus.begin(), tavoFocus.end());
    // Choosing the root saves its bookmark first, then focuses the device box.
    EXPECT_EQ(describe(machine.permissionPanelFinished(true, root, device.deviceUrl(), record())), describe(saved));
    const Effects wrong{focus::WrongPermission{QStringLiteral("KTR-M700 Office")}};
    EXPECT_EQ(describe(machine.permissionPanelFinished(true, subfolder, device.deviceUrl(), record())), describe(wrong));
    // A subfolder and no folder at all both give the wrong-permission alert.
    EXPECT_EQ(describe(machine.permissionPanelFinished(true, std::nullopt, device.deviceUrl(), record())), describe(wrong));
    // The same folder written another way is not the device's URL text.
    EXPECT_EQ(describe(machine.permissionPanelFinished(true, QUrl::fromLocalFile(device.devicePath), device.deviceUrl(),
                                                       std::nullopt)),
              describe({focus::WrongPermission{QStringLiteral("KTR-M700")}}));

    // The help and link boxes are static: each returns only the key of the page to open.
    EXPECT_EQ(describe(QuickAccessFocus::csCenterBoxClicked()), "open FAQURL; ");
    EXPECT_EQ(describe(QuickAccessFocus::ombrithBoxClicked()), "open ombrithURL; ");
    EXPECT_EQ(describe(QuickAccessFocus::ombrithHelpClicked()), "open ombrithHelpURL; ");
}

TEST(TavoVersionFile, ReadableWhenItHoldsTextReadWithoutWaiting)
{
    QTemporaryDir root;
    const QString device = root.filePath(QStringLiteral("KTR-M700"));
    const QString url = store::urlText(store::folderUrl(device.toStdString()));
    const QString file = device + QStringLiteral("/System/ver.txt");
    // Checked before the System folder exists.
    EXPECT_FALSE(isTavoVersionFileReadable(url)) << "missing";
    QDir().mkpath(device + QStringLiteral("/System"));
    // Opening with WriteOnly truncates, so each call replaces the file's content.
    const auto write = [&](const QByteArray& bytes) {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    };
    write("");
    EXPECT_FALSE(isTavoVersionFileReadable(url)) << "empty";
    write("1.0");
    EXPECT_TRUE(isTavoVersionFileReadable(url));
    write(QByteArray(1 << 20, 'v'));
    EXPECT_TRUE(isTavoVersionFileReadable(url)) << "large: only its start is read";
    EXPECT_FALSE(isTavoVersionFileReadable(device)) << "a path, not a URL";
    EXPECT_FALSE(isTavoVersionFileReadable(QStringLiteral("not a url")));
    QFile::remove(file);
    // Puts a named pipe in place of the file; a read that waited for a writer would hang the test
    // here.
    ASSERT_EQ(::mkfifo(file.toLocal8Bit().constData(), 0600), 0);
    EXPECT_FALSE(isTavoVersionFileReadable(url)) << "a pipe with no writer";
    QFile::remove(file);
    // mkpath on the file's own path leaves a folder where the file was.
    QDir().mkpath(file);
    EXPECT_FALSE(isTavoVersionFileReadable(url)) << "a folder";
}
