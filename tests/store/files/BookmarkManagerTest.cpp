/*
 * Tests the store that remembers one chosen device volume by its URL text and the identity of the
 * file system mounted there, along with the helpers that list device volumes and read volume
 * identities. The Bookmarks fixture builds a manager from three things the test controls: a fake
 * storage source, a lookup from normalized folder paths to made-up identities, and a callback that
 * gives the file location. A test can therefore mount, swap or unmount a volume, or move or remove
 * the location, between calls. Saves go through saveBookmarkData, and checks go through
 * isBookmarkExist, shouldEnableURL and restoreBookmark. The last test drives a real file dialog
 * that accepts only the device root.
 */
#include "store/files/BookmarkManager.h"
#include "shell/window/PermissionPanel.h"
#include "store/files/VolumeIdentity.h"

#include "fakes/TraceCapture.h"
#include "store/StoreTestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QFile>

#include <gtest/gtest.h>

#include <map>

namespace fs = std::filesystem;
using namespace quorvel::store;
using namespace quorvel::store::test;
using quorvel::fakes::TraceCapture;

namespace {
// The test sets the storage list directly; an unset list doubles as "no device volume mounted",
// because the mounted check only asks whether a list is present.
class FakeTavoStorage final : public TavoStorageSource {
public:
    std::optional<std::vector<ZorStorageInfoData>> list;
    std::optional<std::vector<ZorStorageInfoData>> tavoStorageInfoList() const override { return list; }
    bool isTavoVolumeMounted() const override { return list.has_value(); }
};

// Folders under a temporary root stand for mount points; the test decides what is mounted there.
class Bookmarks : public ::testing::Test {
protected:
    // The lookup normalizes first, so "/r/X/." becomes "/r/X/" and hits the key that mountVolume
    // stored with a trailing slash. A bare "/r/X" stays unnormalized and finds nothing. The
    // location callback reads the member on each call, so a test can reset or repoint it mid-test.
    BookmarkManager manager{storage, [this](const fs::path& folder) -> std::optional<std::string> {
                                const auto found = mounted.find(folder.lexically_normal());
                                if (found == mounted.end())
                                    return std::nullopt;
                                return found->second;
                            },
                            [this] { return location; }};

    // The identity is keyed under "folder/" so that it matches the normalized form of a directory
    // URL.
    fs::path mountVolume(const std::string& name, std::string identity)
    {
        const fs::path folder = root.path() / name;
        fs::create_directories(folder);
        mounted[folder / ""] = std::move(identity);
        return folder;
    }
    // This is the URL text form that isBookmarkExist compares against; a plain path string never
    // equals it.
    static QString url(const fs::path& folder) { return urlText(folderUrl(folder)); }
    // Dereferences location, so call it only while a location is set; an unreadable or missing
    // file gives empty bytes.
    QByteArray storedBytes() const
    {
        QFile file(QString::fromStdString(location->string()));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    TempDir root;
    FakeTavoStorage storage;
    std::map<fs::path, std::string> mounted;
    // This is initialized after root because root is declared first; reordering these members
    // would read root.path() before root exists.
    std::optional<fs::path> location = root.path() / "Bookmarks.dict";
};
} // namespace

// A second save replaces the first volume outright, so the file no longer mentions the first
// identity at all.
TEST_F(Bookmarks, ASecondSaveKeepsOnlyTheLatestVolume)
{
    const fs::path first = mountVolume("KTR-M700", "uuid:1111");
    const fs::path second = mountVolume("KTR-M700_1", "uuid:2222");
    manager.saveBookmarkData(folderUrl(first));
    manager.saveBookmarkData(folderUrl(second));

    EXPECT_FALSE(manager.isBookmarkExist(url(first)));
    EXPECT_TRUE(manager.isBookmarkExist(url(second)));
    EXPECT_FALSE(storedBytes().contains("1111"));
    // Written through a temporary file that is renamed: nothing else is left beside it.
    std::vector<fs::path> files;
    // Only regular files are counted; the mounted volume folders under the same root are
    // directories and are skipped.
    for (const auto& entry : fs::directory_iterator(root.path()))
        if (entry.is_regular_file())
            files.push_back(entry.path().filename());
    EXPECT_EQ(files, std::vector<fs::path>{"Bookmarks.dict"});
}

TEST_F(Bookmarks, APlainPathNeverMatchesTheStoredUrlText)
{
    const fs::path volume = mountVolume("KTR-M700", "uuid:1111");
    manager.saveBookmarkData(folderUrl(volume));
    EXPECT_FALSE(manager.isBookmarkExist(QString::fromStdString(volume.string())));
    EXPECT_FALSE(manager.isBookmarkExist(QString::fromStdString((volume / "").string())));
    EXPECT_TRUE(manager.isBookmarkExist(url(volume)));
}

// Covers both ways a stored bookmark goes bad: the mount point now holds a different file system,
// or nothing is mounted there.
TEST_F(Bookmarks, AVolumeReplacedOrGoneAsksAgain)
{
    const fs::path volume = mountVolume("KTR-M700", "uuid:1111");
    manager.saveBookmarkData(folderUrl(volume));
    ASSERT_TRUE(manager.isBookmarkExist(url(volume)));

    TraceCapture traces;
    // The same folder key with a new identity makes the manager treat the bookmark as stale.
    mounted[volume / ""] = "uuid:9999";
    EXPECT_FALSE(manager.isBookmarkExist(url(volume)));
    EXPECT_TRUE(traces.contains("URL is stale"));

    // With no entries the lookup returns nullopt for every folder, so no identity can be checked.
    mounted.clear();
    EXPECT_FALSE(manager.isBookmarkExist(url(volume)));
    manager.loadBookmarks();
    EXPECT_TRUE(traces.contains("bokmark : "));
}

// After a reload, restoring with the identity that was saved is granted without a stale trace.
TEST_F(Bookmarks, LoadingRestoresTheStoredVolume)
{
    const fs::path volume = mountVolume("KTR-M700", "uuid:1111");
    manager.saveBookmarkData(folderUrl(volume));
    TraceCapture traces;
    manager.loadBookmarks();
    EXPECT_TRUE(traces.contains("Restoring " + url(volume).toStdString()));
    EXPECT_TRUE(traces.contains("restoring bookmarks"));
    EXPECT_FALSE(traces.contains("URL is stale"));
    EXPECT_EQ(manager.restoreBookmark(url(volume), QJsonObject{{"volumeIdentity", "uuid:1111"}}),
              BookmarkManager::Restore::Granted);
}

// With no file at all, loading is silent and leaves no bookmark.
TEST_F(Bookmarks, NoFileOrABadFileHoldsNoBookmark)
{
    const fs::path volume = mountVolume("KTR-M700", "uuid:1111");
    {
        TraceCapture traces;
        manager.loadBookmarks();
        EXPECT_FALSE(manager.isBookmarkExist(url(volume)));
        EXPECT_TRUE(traces.lines().empty());
    }
    struct Case {
        const char* bytes;
        const char* trace;
    };
    // Invalid JSON fails to load. An array or an empty object loads as an empty dictionary. A key
    // that is not a URL, or a value that is not an object, makes the restore step fail.
    const std::vector<Case> cases{
        {"not json", "Couldn't load bookmarks"},
        {"[1, 2]", "bokmark : {}"},
        {"{}", "bokmark : {}"},
        {R"({"/plain/path": {"volumeIdentity": "uuid:1111"}})", "Error restoring bookmarks :"},
        {R"({"file:///x/": 7})", "Error restoring bookmarks :"},
    };
    for (const Case& c : cases) {
        // Each case overwrites the same file, so a previous case's content never carries into the
        // next load.
        writeFile(*location, c.bytes);
        TraceCapture traces;
        manager.loadBookmarks();
        EXPECT_FALSE(manager.isBookmarkExist(url(volume))) << c.bytes;
        EXPECT_TRUE(traces.contains(c.trace)) << c.bytes;
    }
}

TEST_F(Bookmarks, SavingWithoutAnIdentityOrAPlaceWritesNothing)
{
    // This folder was never mounted, so it has no identity, and the https URL is not a local
    // folder; neither save creates the file.
    const fs::path unmounted = root.path() / "KTR-M700";
    TraceCapture traces;
    manager.saveBookmarkData(folderUrl(unmounted));
    manager.saveBookmarkData(QUrl("https://example.com/"));
    EXPECT_FALSE(fs::exists(*location));

    const fs::path volume = mountVolume("KTR-M700", "uuid:1111");
    // With no location the callback yields nullopt, so the save has nowhere to go and the bookmark
    // is not kept.
    location.reset();
    manager.saveBookmarkData(folderUrl(volume));
    EXPECT_FALSE(manager.isBookmarkExist(url(volume)));
    EXPECT_TRUE(traces.contains("Error getting data or bookmarkURL"));
    EXPECT_TRUE(traces.contains("Bookmark not Exist... return"));

    // The parent folder does not exist, so the write itself fails and is traced.
    location = root.path() / "missing folder" / "Bookmarks.dict";
    manager.saveBookmarkData(folderUrl(volume));
    EXPECT_TRUE(traces.contains("Couldn't save bookmarks"));
}

TEST_F(Bookmarks, OnlyTheFirstDeviceVolumeRootCanBeChosen)
{
    const fs::path first = mountVolume("KTR-M700", "uuid:1111");
    const fs::path second = mountVolume("KTR-M700_1", "uuid:2222");
    struct Case {
        const char* name;
        std::optional<std::vector<ZorStorageInfoData>> devices;
        QUrl candidate;
        bool enabled;
    };
    // Both devices are listed, but only the first entry's root may be chosen.
    const auto devices = std::vector<ZorStorageInfoData>{{.filePath = url(first)}, {.filePath = url(second)}};
    const std::vector<Case> cases{
        {"no device volume", std::nullopt, folderUrl(first), false},
        {"an empty list", std::vector<ZorStorageInfoData>{}, folderUrl(first), false},
        {"the first volume's root", devices, folderUrl(first), true},
        {"the same root named with a trailing dot", devices, folderUrl(first.string() + "/."), true},
        {"a subfolder", devices, folderUrl(first / "REC"), false},
        {"the second volume", devices, folderUrl(second), false},
        {"a device path that is no URL", std::vector<ZorStorageInfoData>{{.filePath = "file://[bad"}}, folderUrl(first), false},
    };
    // The manager reads the list through the fake on each call, so changing storage.list between
    // cases needs no new manager.
    for (const Case& c : cases) {
        storage.list = c.devices;
        EXPECT_EQ(manager.shouldEnableURL(c.candidate), c.enabled) << c.name;
    }
}

// Only readable mounts whose folder carries the model name count. A name with spaces comes back
// percent-encoded, with a trailing slash, as in "a b ..." becoming "a%20b%20...".
TEST(TavoVolumes, DeviceVolumesAreTheReadableMountsNamedForTheModel)
{
    const auto mount = [](const char* path, bool readable = true) { return MountedVolume{path, readable, 100, 40}; };
    // Neither mount is named for the model, so the result is an empty optional rather than an
    // empty list.
    EXPECT_FALSE(tavoStorageInfoListFrom({mount("/"), mount("/media/me/USB")}));
    EXPECT_FALSE(tavoStorageInfoListFrom({mount("/media/me/KTR-M700", false)}));
    const auto found = tavoStorageInfoListFrom({mount("/"), mount("/media/me/KTR-M700"), mount("/media/me/a b KTR-M700")});
    ASSERT_TRUE(found);
    ASSERT_EQ(found->size(), 2u);
    EXPECT_EQ((*found)[0].filePath, "file:///media/me/KTR-M700/");
    EXPECT_EQ((*found)[1].filePath, "file:///media/me/a%20b%20KTR-M700/");
}

// A subfolder on the same file system shares its parent's identity, and a path that does not exist
// has none.
TEST(VolumeIdentity, FoldersOfOneFileSystemShareAnIdentity)
{
    TempDir root;
    fs::create_directories(root.path() / "a");
    const auto identity = volumeIdentity(root.path());
    ASSERT_TRUE(identity);
    EXPECT_EQ(volumeIdentity(root.path() / "a"), identity);
    EXPECT_EQ(volumeIdentity(root.path() / "missing"), std::nullopt);
}

TEST_F(Bookmarks, ThePanelRefusesEveryFolderButTheDeviceRoot)
{
    // QApplication keeps a reference to argc, so it must stay alive for as long as the app does.
    int argc = 1;
    char name[] = "store_tests";
    char* argv[] = {name, nullptr};
    QApplication app(argc, argv);

    const fs::path volume = mountVolume("KTR-M700", "uuid:1111");
    fs::create_directories(volume / "REC");
    // The one device volume is listed as the root, while the panel opens in its REC subfolder.
    storage.list = std::vector<ZorStorageInfoData>{{.filePath = url(volume)}};

    const auto panel = quorvel::shell::makePermissionPanel(manager, "Allow", url(volume / "REC"));
    EXPECT_EQ(panel->fileMode(), QFileDialog::Directory);
    EXPECT_EQ(panel->labelText(QFileDialog::Accept), "Allow");
    EXPECT_TRUE(panel->testOption(QFileDialog::ReadOnly));
    EXPECT_EQ(fs::path(panel->directory().absolutePath().toStdString()), volume / "REC");

    QDialog& dialog = *panel;  // accept() is public on the dialog, as the panel's button calls it
    // The panel is still showing the REC subfolder, so accepting it is refused.
    dialog.accept();
    EXPECT_EQ(panel->result(), QDialog::Rejected);
    // Moving to the device root is the only change needed for the same accept to succeed.
    panel->setDirectory(QString::fromStdString(volume.string()));
    dialog.accept();
    EXPECT_EQ(panel->result(), QDialog::Accepted);
    EXPECT_EQ(folderUrl(panel->selectedFiles().value(0).toStdString()), folderUrl(volume));
}
