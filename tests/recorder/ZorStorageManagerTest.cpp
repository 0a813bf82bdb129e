/*
 * Tests how ZorStorageManager turns the mounted volumes it is handed into storage entries for the
 * device. Each test fills the fixture's mounts, and the manager reads them through its callback on
 * every question. The test then checks the optional list, the mounted flag, the captured traces,
 * or a bookmark panel built on the same manager.
 */
#include "recorder/ZorStorageManager.h"

#include "fakes/TraceCapture.h"
#include "store/StoreTestSupport.h"
#include "store/files/BookmarkManager.h"

#include <gtest/gtest.h>

using namespace quorvel;
using quorvel::recorder::ZorStorageManager;
using quorvel::store::MountedVolume;

namespace {
// Builds a mounted volume with its flag set and its room given in bytes. Either size may be passed
// as empty, to model a volume whose room is unknown.
MountedVolume mount(const char* path, std::optional<std::int64_t> total = 1000, std::optional<std::int64_t> free = 400)
{
    return {path, true, total, free};
}

class DeviceVolumes : public ::testing::Test {
protected:
    std::vector<MountedVolume> mounts;
    // Counts the callback's calls, so a test can prove that each question asks for the volumes
    // afresh.
    int asked = 0;
    ZorStorageManager manager{[this] {
        ++asked;
        return mounts;
    }};
};
} // namespace

TEST_F(DeviceVolumes, NoDeviceVolumeGivesNoListAndNotMounted)
{
    // Only "ktr-m700" differs from the device name, and only in case, and it is not taken.
    mounts = {mount("/"), mount("/media/me/USB"), mount("/media/me/ktr-m700")};
    EXPECT_FALSE(manager.tavoStorageInfoList());
    EXPECT_FALSE(manager.isTavoVolumeMounted());
}

TEST_F(DeviceVolumes, DescribesEachDeviceVolumeInTheSystemsOrder)
{
    mounts = {mount("/media/me/KTR-M700", 7'948'206'080, 7'900'000'000), mount("/"), mount("/run/media/me/KTR-M700_1")};
    const auto list = manager.tavoStorageInfoList();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2u);
    // The name comes from the last part of the path, and the path becomes a file URL with a
    // trailing slash.
    EXPECT_EQ((*list)[0].deviceName, "KTR-M700");
    EXPECT_EQ((*list)[0].filePath, "file:///media/me/KTR-M700/");
    EXPECT_EQ((*list)[0].totalSize, 7'948'206'080.0);
    EXPECT_EQ((*list)[0].freeSize, 7'900'000'000.0);
    EXPECT_EQ((*list)[1].deviceName, "KTR-M700_1");
    EXPECT_TRUE(manager.isTavoVolumeMounted());

    // Nothing is kept between questions.
    mounts.clear();
    EXPECT_FALSE(manager.tavoStorageInfoList());
    // Three calls are counted: the list, the mounted check, and the list after clearing.
    EXPECT_EQ(asked, 3);
}

TEST_F(DeviceVolumes, OneVolumeWithoutSizesSpoilsTheWholeListButStillCountsAsMounted)
{
    fakes::TraceCapture traces;
    // The three spoiled volumes are one that is unmounted with no sizes, one with its total
    // missing, and one with its free room missing.
    for (const MountedVolume& spoiled : {MountedVolume{"/media/b/KTR-M700", false, {}, {}}, mount("/media/b/KTR-M700", {}),
                                         mount("/media/b/KTR-M700", 1000, {})}) {
        mounts = {mount("/media/a/KTR-M700"), spoiled};
        EXPECT_FALSE(manager.tavoStorageInfoList());
        EXPECT_TRUE(manager.isTavoVolumeMounted());
    }
    EXPECT_TRUE(traces.contains("Error in attributesOfFileSystem: "));
}

TEST_F(DeviceVolumes, TheBookmarkPanelEnablesTheFirstDeviceVolumeOnly)
{
    mounts = {mount("/media/me/KTR-M700"), mount("/media/me/KTR-M700_1")};
    const store::BookmarkManager bookmarks(manager);
    EXPECT_TRUE(bookmarks.shouldEnableURL(QUrl("file:///media/me/KTR-M700/")));
    EXPECT_FALSE(bookmarks.shouldEnableURL(QUrl("file:///media/me/KTR-M700_1/")));
}
