// Mount lists compared by root path, the polling watcher in virtual time, and the mount table's
// watcher on real mounts in a namespace of the test's own.
#include "gallery/WidgetTests.h"
#include "platform/Clock.h"
#include "shell/desktop/MountTableWatcher.h"
#include "shell/desktop/PollingVolumeWatcher.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

using namespace quorvel;
using namespace quorvel::shell;
using store::MountedVolume;

namespace {

// Each volume gets readable true and the same two fixed numbers. Only rootPath differs, and that
// is what comparison keys on.
std::vector<MountedVolume> mounts(std::initializer_list<const char*> paths)
{
    std::vector<MountedVolume> list;
    for (const char* path : paths)
        list.push_back({QString::fromUtf8(path), true, 100, 50});
    return list;
}

// Reduces a list to its root paths, so expectations read as plain strings.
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
    // One row per case: the lists before and after, and the expected paths reported as mounted and
    // as unmounted.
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
    // SCOPED_TRACE adds the case name to any failure inside the loop.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Traced from the table: "from nothing" reports /b then /a, in the new list's order. A
        // duplicated /x is reported once. /media/a/KTR-M700 and /media/b/KTR-M700 differ because
        // whole paths are compared.
        const MountChanges changes = compareMounts(c.before, c.after);
        EXPECT_EQ(paths(changes.mounted), c.mounted);
        EXPECT_EQ(paths(changes.unmounted), c.unmounted);
    }
}

TEST(PollingVolumeWatcher, ReportsChangesAtEachReadingAndLeavesNoTimer)
{
    test::widgetApplication();
    // Virtual time: nothing scheduled fires until advance() is called.
    platform::ManualScheduler scheduler;
    std::vector<MountedVolume> system = mounts({"/"});
    Paths events;
    {
        // The reader captures system by reference, so each reassignment below changes what the
        // next poll returns.
        PollingVolumeWatcher watcher([&] { return system; }, scheduler);
        QObject::connect(&watcher, &VolumeWatcher::didMount, [&](const MountedVolume& volume) {
            events.push_back("mount " + volume.rootPath.toStdString());
        });
        QObject::connect(&watcher, &VolumeWatcher::didUnmount, [&](const MountedVolume& volume) {
            events.push_back("unmount " + volume.rootPath.toStdString());
        });
        // The first reading is taken at construction and is not reported as mounts.
        EXPECT_EQ(paths(watcher.currentMounts()), Paths{"/"});
        system = mounts({"/", "/media/u/KTR-M700"});
        // 1999 ms passes without a poll. The next 1 ms reaches 2000 ms and triggers one, so the
        // interval is 2 seconds.
        scheduler.advance(std::chrono::milliseconds(1999));
        EXPECT_TRUE(events.empty());
        scheduler.advance(std::chrono::milliseconds(1));
        EXPECT_EQ(events, Paths{"mount /media/u/KTR-M700"});
        system = mounts({"/media/u/USB"});
        scheduler.advance(std::chrono::seconds(2));
        // Within one reading, unmounts come first in the old list's order, then mounts.
        EXPECT_EQ(events, (Paths{"mount /media/u/KTR-M700", "unmount /", "unmount /media/u/KTR-M700",
                                 "mount /media/u/USB"}));
        EXPECT_EQ(paths(watcher.currentMounts()), Paths{"/media/u/USB"});
        // Exactly one pending task: the next poll, rescheduled after each reading.
        EXPECT_EQ(scheduler.pendingCount(), 1u);
    }
    // Destroying the watcher cancels its pending poll, so nothing can call the reader after the
    // lambda's captures are gone.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

namespace {

// A mount namespace of this process's own, where it may mount; false where the system allows none
// or the process already runs threads.
bool enterOwnMountNamespace()
{
    // Read before unshare. In the new user namespace, until the maps are written, getuid reports
    // the overflow id.
    const uid_t uid = ::getuid();
    const gid_t gid = ::getgid();
    // Creating a user namespace lets an unprivileged process own a mount namespace and mount in
    // it.
    if (::unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0)
        return false;
    // The stream's state after close tells whether the kernel accepted the write.
    const auto write = [](const char* file, const std::string& text) {
        std::ofstream out(file);
        out << text;
        out.close();
        return !out.fail();
    };
    // setgroups must be denied before an unprivileged process may write gid_map. Each map maps the
    // process's own id to itself, one id long. Making "/" recursively private keeps the test's
    // mounts from spreading to the parent namespace.
    return write("/proc/self/setgroups", "deny") && write("/proc/self/uid_map", std::to_string(uid) + " " + std::to_string(uid) + " 1") &&
           write("/proc/self/gid_map", std::to_string(gid) + " " + std::to_string(gid) + " 1") &&
           ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

} // namespace

TEST(MountTableWatcher, ReportsAMountAndItsUnmountAsTheyHappen)
{
    if (!enterOwnMountNamespace())
        GTEST_SKIP() << "no mount namespace of its own here";
    test::widgetApplication();
    QTemporaryDir folder;
    // The canonical path is used because the mount table records resolved paths, for example where
    // the temporary folder's path runs through a symlink.
    const std::string point = QDir(folder.path()).canonicalPath().toStdString();
    // watch returns a null pointer when the table cannot be opened, as the last test shows.
    auto watcher = MountTableWatcher::watch(store::systemMountedVolumes);
    ASSERT_TRUE(watcher);
    Paths events;
    QObject::connect(watcher.get(), &VolumeWatcher::didMount, [&](const MountedVolume& volume) {
        events.push_back("mount " + volume.rootPath.toStdString());
    });
    QObject::connect(watcher.get(), &VolumeWatcher::didUnmount, [&](const MountedVolume& volume) {
        events.push_back("unmount " + volume.rootPath.toStdString());
    });
    // One pass of the event loop lets anything already pending arrive before the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(events.empty()) << "nothing changed yet";

    // A 1 MiB tmpfs, mounted over the temporary folder. It is allowed only inside the namespace
    // entered above.
    ASSERT_EQ(::mount("quorvel-test", point.c_str(), "tmpfs", 0, "size=1m"), 0) << std::strerror(errno);
    EXPECT_TRUE(test::processEventsUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events, Paths{"mount " + point});
    // The unmount has to be a separate change, seen as its own event.
    ASSERT_EQ(::umount(point.c_str()), 0) << std::strerror(errno);
    EXPECT_TRUE(test::processEventsUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (Paths{"mount " + point, "unmount " + point}));
}

TEST(MountTableWatcher, WithoutTheTableThereIsNoWatcher)
{
    test::widgetApplication();
    // The second argument replaces the table's path. A path that cannot be opened gives no
    // watcher.
    EXPECT_FALSE(MountTableWatcher::watch([] { return mounts({"/"}); }, "/nonexistent/mountinfo"));
}
