// Mount lists compared by root path, and the polling watcher in virtual time.
#include "gallery/WidgetTests.h"
#include "platform/Clock.h"
#include "shell/PollingVolumeWatcher.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quorvel;
using namespace quorvel::shell;
using store::MountedVolume;

namespace {

// Builds volumes that differ only in root path, the other fields fixed at true, 100 and 50, so any
// reported change can come from the path alone.
std::vector<MountedVolume> mounts(std::initializer_list<const char*> paths)
{
    std::vector<MountedVolume> list;
    for (const char* path : paths)
        list.push_back({QString::fromUtf8(path), true, 100, 50});
    return list;
}

// Reduces volumes to their root paths as std::string, so results compare against Paths and print
// readably when an expectation fails.
std::vector<std::string> paths(const std::vector<MountedVolume>& list)
{
    std::vector<std::string> out;
    for (const MountedVolume& mount : list)
        out.push_back(mount.rootPath.toStdString());
    return out;
}

using Paths = std::vector<std::string>;

} // namespace

TEST(CompareMounts, ReportsWhatCameAndWentByRootPath)
{
    // Mounted paths are expected in the after reading's order, and a duplicated path is reported
    // once. Two volumes sharing only a folder name count as distinct, since the whole root path is
    // compared.
    const struct {
        const char* name;
        std::vector<MountedVolume> before, after;
        Paths mounted, unmounted;
    } cases[] = {
        {"nothing changed", mounts({"/", "/media/u/KTR-M700"}), mounts({"/", "/media/u/KTR-M700"}), {}, {}},
        {"order alone is no change", mounts({"/", "/boot"}), mounts({"/boot", "/"}), {}, {}},
        {"one mounted", mounts({"/"}), mounts({"/", "/media/u/KTR-M700"}), {"/media/u/KTR-M700"}, {}},
        {"one unmounted", mounts({"/", "/media/u/KTR-M700"}), mounts({"/"}), {}, {"/media/u/KTR-M700"}},
        {"from nothing, in the new order", {}, mounts({"/b", "/a"}), {"/b", "/a"}, {}},
        {"swapped at once", mounts({"/media/u/A"}), mounts({"/media/u/B"}), {"/media/u/B"}, {"/media/u/A"}},
        {"a path listed twice counts once", {}, mounts({"/x", "/x"}), {"/x"}, {}},
        {"same folder name elsewhere", mounts({"/media/a/KTR-M700"}), mounts({"/media/b/KTR-M700"}),
         {"/media/b/KTR-M700"}, {"/media/a/KTR-M700"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const MountChanges changes = compareMounts(c.before, c.after);
        EXPECT_EQ(paths(changes.mounted), c.mounted);
        EXPECT_EQ(paths(changes.unmounted), c.unmounted);
    }
}

TEST(PollingVolumeWatcher, ReportsChangesAtEachReadingAndLeavesNoTimer)
{
    test::widgetApplication();
    platform::ManualScheduler scheduler;
    std::vector<MountedVolume> system = mounts({"/"});
    Paths events;
    {
        // The lambda captures system by reference, so each poll reads whatever the test last
        // assigned. The constructor's own reading gives currentMounts "/" before any time passes.
        PollingVolumeWatcher watcher([&] { return system; }, scheduler);
        QObject::connect(&watcher, &VolumeWatcher::didMount, [&](const MountedVolume& volume) {
            events.push_back("mount " + volume.rootPath.toStdString());
        });
        QObject::connect(&watcher, &VolumeWatcher::didUnmount, [&](const MountedVolume& volume) {
            events.push_back("unmount " + volume.rootPath.toStdString());
        });
        EXPECT_EQ(paths(watcher.currentMounts()), Paths{"/"});
        system = mounts({"/", "/media/u/KTR-M700"});
        // The interval is two seconds: at 1,999 ms nothing has fired, and one more millisecond
        // brings the first poll with its single mount.
        scheduler.advance(std::chrono::milliseconds(1999));
        EXPECT_TRUE(events.empty());
        scheduler.advance(std::chrono::milliseconds(1));
        EXPECT_EQ(events, Paths{"mount /media/u/KTR-M700"});
        system = mounts({"/media/u/USB"});
        scheduler.advance(std::chrono::seconds(2));
        // Within one reading the unmounts come before the mount, in the order of the earlier list.
        EXPECT_EQ(events, (Paths{"mount /media/u/KTR-M700", "unmount /", "unmount /media/u/KTR-M700",
                                 "mount /media/u/USB"}));
        EXPECT_EQ(paths(watcher.currentMounts()), Paths{"/media/u/USB"});
        // While the watcher lives, exactly one poll stays scheduled. Destroying it at the end of
        // the block must cancel that poll, leaving none.
        EXPECT_EQ(scheduler.pendingCount(), 1u);
    }
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}
