/*
 * Tests the helper that manages a device volume's two data folders, REC and PEN_DATA: it checks
 * whether they hold anything, wipes them with a notification, creates folders, lists recordings
 * and removes files. InitializedNotes subscribes to a private notification center and records what
 * each wipe reports. UndeletableFile makes one file impossible to remove so that the failing wipe
 * path can be reached. Each test builds its own temporary folders, and every call goes through one
 * shared const helper.
 */
#include "store/files/FileManagerHelper.h"

#include "fakes/TraceCapture.h"
#include "store/StoreTestSupport.h"

#include "platform/NotificationCenter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace quorvel::store;
using namespace quorvel::store::test;
using quorvel::fakes::TraceCapture;
using quorvel::platform::NotificationCenter;
using quorvel::platform::ScopedObserver;
using quorvel::platform::valueAs;

namespace {
// A single const instance serves every test, so the calls tested here are made through a const
// object.
const FileManagerHelper files{};

// Records every TavoDataInitialized posted to its center with whether the folders were reported gone.
struct InitializedNotes {
    // Holds one entry per note: nullopt when the note has no removed key, otherwise its boolean
    // value.
    std::vector<std::optional<bool>> removed;
    NotificationCenter center;
    // The center is declared before the observer, so it is built first and destroyed last, and the
    // subscription never outlives its center.
    ScopedObserver observer{center, std::string(TavoDataInitialized),
                            [this](const quorvel::platform::Notification& note) {
                                const auto entry = note.userInfo.find(TavoDataRemovedKey);
                                removed.push_back(entry == note.userInfo.end() ? std::nullopt
                                                                               : valueAs<bool>(entry->second));
                            }};
};

// Keeps a file from being removed: a read-only folder for a plain user, the immutable flag for root.
class UndeletableFile {
public:
    // A plain user loses write permission on the parent folder, so the folder's entries cannot be
    // unlinked. Root ignores permission bits, so the immutable flag is used instead. active_
    // records whether either step worked.
    explicit UndeletableFile(fs::path file) : file_(std::move(file))
    {
        if (::geteuid() != 0) {
            std::error_code error;
            fs::permissions(file_.parent_path(), fs::perms::owner_write, fs::perm_options::remove, error);
            active_ = !error;
        } else {
            active_ = setImmutable(true);
        }
    }
    // Undoes only what the constructor managed to set, so the temporary folder can be deleted
    // afterwards.
    ~UndeletableFile()
    {
        if (!active_)
            return;
        if (::geteuid() != 0)
            fs::permissions(file_.parent_path(), fs::perms::owner_write, fs::perm_options::add);
        else
            setImmutable(false);
    }
    bool active() const { return active_; }

private:
    // Reads the current flags and writes them back with only the immutable bit changed. It returns
    // false if the open or either ioctl fails, for example on a file system without flag support.
    // The descriptor is closed on every path once it is open.
    bool setImmutable(bool on)
    {
        const int fd = ::open(file_.c_str(), O_RDONLY);
        if (fd < 0)
            return false;
        int flags = 0;
        bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
        done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
        ::close(fd);
        return done;
    }

    fs::path file_;
    bool active_ = false;
};
} // namespace

TEST(FileManagerHelper, VolumeIsEmptyUnlessAFileLiesBelowItsDataFolders)
{
    struct Case {
        const char* name;
        std::function<void(const fs::path& volume)> make;
        bool empty;
    };
    // Only a file somewhere below REC or PEN_DATA counts, at any depth and even when hidden. Empty
    // subfolders, a file at the volume's top, and a dangling link do not count.
    const std::vector<Case> cases{
        {"no data folders", [](const fs::path&) {}, true},
        {"only empty subfolders",
         [](const fs::path& v) {
             fs::create_directories(v / "REC" / "a" / "b");
             fs::create_directories(v / "PEN_DATA" / "c");
         },
         true},
        {"a file beside the data folders", [](const fs::path& v) { writeFile(v / "VERSION.txt", "1"); }, true},
        {"a dangling link", [](const fs::path& v) {
             fs::create_directories(v / "REC");
             fs::create_symlink(v / "gone", v / "REC" / "link");
         },
         true},
        {"a hidden file in REC", [](const fs::path& v) { writeFile(v / "REC" / ".hidden", ""); }, false},
        {"a file three folders below PEN_DATA",
         [](const fs::path& v) { writeFile(v / "PEN_DATA" / "a" / "b" / "c" / "pen.dat", "x"); }, false},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh temporary folder, so nothing one case creates leaks into the
        // next.
        TempDir volume;
        c.make(volume.path());
        EXPECT_EQ(files.isTavoDirectoryEmpty(volume.path()), c.empty) << c.name;
    }
}

// The wipe removes both data folders with all their contents, leaves other top-level files alone
// and posts exactly one note marked removed.
TEST(FileManagerHelper, WipeRemovesBothFoldersAndSaysSo)
{
    TempDir volume;
    writeFile(volume.path() / "REC" / "sub" / "1.m4a", "audio");
    writeFile(volume.path() / "PEN_DATA" / "pen.dat", "dots");
    writeFile(volume.path() / "VERSION.txt", "1");
    InitializedNotes notes;
    TraceCapture traces;

    EXPECT_TRUE(files.initTavoDirectory(volume.path(), notes.center));

    EXPECT_FALSE(fs::exists(volume.path() / "REC"));
    EXPECT_FALSE(fs::exists(volume.path() / "PEN_DATA"));
    EXPECT_TRUE(fs::exists(volume.path() / "VERSION.txt"));
    EXPECT_EQ(notes.removed, std::vector<std::optional<bool>>{true});
    EXPECT_TRUE(traces.contains("Successfully init TAVO directory"));
}

// Even with no folders to remove, the wipe counts as done and still posts a removed note; nothing
// is traced as removed.
TEST(FileManagerHelper, WipeWithoutFoldersStillNotifies)
{
    TempDir volume;
    InitializedNotes notes;
    TraceCapture traces;
    files.initTavoDirectory(volume.path(), notes.center);
    EXPECT_EQ(notes.removed, std::vector<std::optional<bool>>{true});
    EXPECT_TRUE(traces.contains("Successfully init TAVO directory"));
    EXPECT_FALSE(traces.contains("is exist... remove"));
}

// REC is itself a link to a folder outside the volume. The wipe leaves that link as it is, reports
// failure and never touches the target. PEN_DATA, which only contains such a link, is removed
// without following it.
TEST(FileManagerHelper, WipeNeverFollowsALinkOutOfTheVolumeAndLeavesAFolderLinkInPlace)
{
    TempDir outside;
    TempDir volume;
    writeFile(outside.path() / "keep" / "precious.txt", "mine");
    fs::create_directory_symlink(outside.path() / "keep", volume.path() / "REC");
    fs::create_directories(volume.path() / "PEN_DATA" / "sub");
    fs::create_directory_symlink(outside.path() / "keep", volume.path() / "PEN_DATA" / "sub" / "escape");
    InitializedNotes notes;

    EXPECT_FALSE(files.initTavoDirectory(volume.path(), notes.center));

    EXPECT_TRUE(fs::exists(outside.path() / "keep" / "precious.txt"));
    EXPECT_TRUE(fs::is_symlink(volume.path() / "REC"));
    EXPECT_FALSE(fs::exists(volume.path() / "PEN_DATA"));
    EXPECT_EQ(notes.removed, std::vector<std::optional<bool>>{false});
}

TEST(FileManagerHelper, WipeThatCannotRemoveAFolderReportsIt)
{
    TempDir volume;
    writeFile(volume.path() / "REC" / "1.m4a", "audio");
    UndeletableFile pinned(volume.path() / "REC" / "1.m4a");
    // Without either way of pinning the file the failure cannot be produced, so the test is
    // skipped rather than passed.
    if (!pinned.active())
        GTEST_SKIP() << "cannot make an undeletable file here";
    InitializedNotes notes;
    TraceCapture traces;

    files.initTavoDirectory(volume.path(), notes.center);

    // One note is still posted, but it is marked not removed and the error is traced.
    EXPECT_EQ(notes.removed, std::vector<std::optional<bool>>{false});
    EXPECT_TRUE(traces.contains("remove tavo storage error: "));
}

TEST(FileManagerHelper, CreatesMissingFoldersButNothingOverAnExistingItem)
{
    TempDir root;
    TraceCapture traces;
    files.createDirectoryIfNeeded(root.path() / "a" / "b");
    EXPECT_TRUE(fs::is_directory(root.path() / "a" / "b"));
    EXPECT_TRUE(traces.contains("Folder is Not Exist... createDirectory: "));

    writeFile(root.path() / "file", "x");
    // Records the trace count so the next two calls can be shown to trace nothing: one hits a
    // file, the other an existing folder.
    const auto tracedBefore = traces.lines().size();
    files.createDirectoryIfNeeded(root.path() / "file");
    files.createDirectoryIfNeeded(root.path() / "a");
    EXPECT_TRUE(fs::is_regular_file(root.path() / "file"));
    EXPECT_EQ(traces.lines().size(), tracedBefore);
}

TEST(FileManagerHelper, RecordingsAreTheFoldersOwnVisibleNonEmptyM4aFilesByBareName)
{
    TempDir folder;
    const fs::path& f = folder.path();
    writeFile(f / "top.m4a", "a");
    writeFile(f / "sub" / "deep" / "inner.m4a", "a");
    writeFile(f / "other" / "top.m4a", "a");
    writeFile(f / "capital.M4A", "a");
    writeFile(f / "empty.m4a", "");
    writeFile(f / ".hidden.m4a", "a");
    writeFile(f / ".hiddenFolder" / "secret.m4a", "a");
    writeFile(f / "notes.txt", "a");
    fs::create_directories(f / "folder.m4a");
    fs::create_symlink(f / "top.m4a", f / "link.m4a");

    // Of all these entries only top.m4a qualifies. Nested files, the uppercase extension, the
    // empty file, hidden names, hidden folders, text files, a folder named like a recording and a
    // link are all left out. Names come back without their folder.
    EXPECT_EQ(files.audioContentsOfDirectory(f), (std::vector<std::string>{"top.m4a"}));
    // A folder that does not exist yields an empty list rather than an error.
    EXPECT_TRUE(files.audioContentsOfDirectory(f / "missing").empty());
}

TEST(FileManagerHelper, RemovingAMissingFileTracesAndReturns)
{
    TempDir root;
    writeFile(root.path() / "old.m4a", "a");
    TraceCapture traces;
    files.removeFile(root.path() / "old.m4a");
    EXPECT_FALSE(fs::exists(root.path() / "old.m4a"));
    EXPECT_TRUE(traces.contains("Remove file at: "));

    // The file is already gone, so the second removal traces an error and returns.
    files.removeFile(root.path() / "old.m4a");
    EXPECT_TRUE(traces.contains("removeFileError: "));
}
