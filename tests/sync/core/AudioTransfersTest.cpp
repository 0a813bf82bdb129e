// The audio steps' plain side: the checks before a recording's bytes go out, and transfers whose
// places in their groups are left on other threads.
#include "sync/core/RecordingUploadFile.h"
#include "sync/core/TransferDispatch.h"
#include "sync/core/WorkerHop.h"

#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <map>

#include <sys/stat.h>

namespace quorvel::sync {
namespace {

namespace fs = std::filesystem;
using Check = RecordingUploadFile::Check;

TEST(RecordingUploadFile, OnlyAPlainNonEmptyFileOfTheFolderOpensAndItsOpenSizeIsSent)
{
    store::test::TempDir dir;
    const fs::path folder = dir.path() / "rec";
    fs::create_directory(folder);
    // A 5-byte recording, an empty one, a symlink to it, a directory, a FIFO and a file outside
    // the folder.
    store::test::writeFile(folder / "a.m4a", "12345");
    store::test::writeFile(folder / "empty.m4a", "");
    fs::create_symlink(folder / "a.m4a", folder / "link.m4a");
    fs::create_directory(folder / "dir.m4a");
    ASSERT_EQ(::mkfifo((folder / "pipe.m4a").c_str(), 0600), 0);
    store::test::writeFile(dir.path() / "outside.m4a", "12345");

    // Only a.m4a is ready. A symlink is refused even though it leads to a regular file, and an
    // escaping path, a missing file and an empty name all count as not regular.
    const std::map<std::string, Check> cases{
        {"a.m4a", Check::ready},        {"empty.m4a", Check::empty},         {"link.m4a", Check::notARegularFile},
        {"dir.m4a", Check::notARegularFile}, {"pipe.m4a", Check::notARegularFile}, {"gone.m4a", Check::notARegularFile},
        {"../outside.m4a", Check::notARegularFile}, {"", Check::notARegularFile},
    };
    for (const auto& [name, check] : cases) {
        const RecordingUploadFile file = openRecordingForUpload(folder, name);
        EXPECT_EQ(file.check, check) << name;
        // A descriptor comes back only with ready.
        EXPECT_EQ(bool(file.file), check == Check::ready) << name;
    }
    const RecordingUploadFile ready = openRecordingForUpload(folder, "a.m4a");
    EXPECT_EQ(ready.length, 5);
    char bytes[8] = {};
    // The open descriptor gives the 5 bytes. The zeroed 8-byte buffer keeps a terminator for the
    // string comparison.
    EXPECT_EQ(::read(ready.file->get(), bytes, sizeof bytes), 5);
    EXPECT_STREQ(bytes, "12345");
}

// Ten downloads leaving their places on worker threads and ten uploads whose files are checked on
// the audio worker while the main queue hands each result on: every step ends exactly once, after
// its last file.
TEST(TransferDispatch, TenDownloadsAndTenUploadsAcrossThreadsEndEachStepOnce)
{
    platform::ManualMainQueue main;
    store::test::TempDir folder;
    std::vector<std::string> names;
    for (int i = 0; i < 10; ++i) {
        names.push_back(std::to_string(i) + "_000000000000.m4a");
        // File i holds i+1 bytes, so each checked length tells the files apart.
        store::test::writeFile(folder.path() / names.back(), std::string(std::size_t(i + 1), 'x'));
    }
    platform::SerialQueue downloadWorkers[2] = {platform::SerialQueue("download_a"), platform::SerialQueue("download_b")};
    platform::SerialQueue audioQueue("synchronize_audio_queue");

    int downloadEnds = 0;
    int uploadEnds = 0;
    std::map<std::string, std::int64_t> checked;  // main thread only
    int started = 0;
    dispatchTransfers(
        names,
        [&](const std::string&, TaskGroup::Membership membership) {
            // Memberships are left on two worker threads in turn, never on the main thread.
            downloadWorkers[started++ % 2].post([membership]() mutable { membership.leave(); });
        },
        [&] { ++downloadEnds; });
    dispatchTransfers(
        names,
        [&](const std::string& name, TaskGroup::Membership membership) {
            // Each file is opened on the audio queue, and its result is handed to the callback
            // that leaves the membership.
            runOnWorker<RecordingUploadFile>(
                audioQueue, [&folder, name] { return openRecordingForUpload(folder.path(), name); },
                [&checked, name, membership](RecordingUploadFile file) mutable {
                    checked[name] = file.length;
                    membership.leave();
                });
        },
        [&] { ++uploadEnds; });

    // Capped at 1000 rounds so that a step that never ends fails instead of hanging.
    for (int round = 0; round < 1000 && (downloadEnds == 0 || uploadEnds == 0); ++round) {
        audioQueue.waitUntilIdle();
        for (auto& worker : downloadWorkers)
            worker.waitUntilIdle();
        main.pump();
    }
    EXPECT_EQ(downloadEnds, 1);
    EXPECT_EQ(uploadEnds, 1);
    ASSERT_EQ(checked.size(), 10u);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(checked[names[std::size_t(i)]], i + 1);
    // One more pump shows that neither step ends a second time.
    main.pump();
    EXPECT_EQ(downloadEnds + uploadEnds, 2);
}

TEST(TransferDispatch, NothingToTransferEndsTheStepOnTheMainQueue)
{
    platform::ManualMainQueue main;
    int ends = 0;
    // With no names the per-item callback never runs, and the end comes only once the main queue
    // is pumped.
    dispatchTransfers({}, [](const std::string&, TaskGroup::Membership) { ADD_FAILURE(); }, [&] { ++ends; });
    EXPECT_EQ(ends, 0);
    main.pump();
    EXPECT_EQ(ends, 1);
}

} // namespace
} // namespace quorvel::sync
