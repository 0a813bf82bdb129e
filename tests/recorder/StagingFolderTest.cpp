// The import's staging folder against sweeps of stale folders running beside it.
#include "recorder/import/StagingFolder.h"

#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace fs = std::filesystem;
using namespace quorvel::recorder;

namespace {

// Sweeps in a loop on its own thread, as another process's new import does, until stopped; counts
// the sweeps done and the folders they removed.
class Sweeper {
public:
    explicit Sweeper(fs::path parent)
        : thread_([this, parent = std::move(parent)] {
            while (!stop_) {
                const int gone = removeStaleStagingFolders(parent);
                std::lock_guard lock(mutex_);
                removed_ += gone;
                ++sweeps_;
                changed_.notify_all();
            }
        })
    {
    }
    ~Sweeper()
    {
        stop_ = true;
        thread_.join();
    }

    // Waits until a sweep begun after this call has ended; false only past a bound for a failing test.
    bool waitForAWholeSweep()
    {
        std::unique_lock lock(mutex_);
        const int target = sweeps_ + 2;
        return changed_.wait_for(lock, std::chrono::seconds(60), [&] { return sweeps_ >= target; });
    }
    int removed()
    {
        std::lock_guard lock(mutex_);
        return removed_;
    }

private:
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    std::condition_variable changed_;
    int sweeps_ = 0;
    int removed_ = 0;
    std::thread thread_;  // last: starts once the rest is ready
};

} // namespace

TEST(StagingFolderTest, SweepsRunningBesideNeverRemoveAFolderAnImportIsMaking)
{
    quorvel::store::test::TempDir dir;
    const fs::path parent = dir.path() / "cache";
    Sweeper sweeper(parent);
    for (int made = 0; made < 1000; ++made) {
        const StagingFolder folder(parent);
        ASSERT_TRUE(folder.isValid()) << made;
        ASSERT_TRUE(sweeper.waitForAWholeSweep()) << made;
        ASSERT_TRUE(fs::is_directory(folder.path())) << made;
    }
    EXPECT_EQ(sweeper.removed(), 0);
}

TEST(StagingFolderTest, WithoutALockOnItsParentNoFolderIsMadeAndNothingIsSwept)
{
    quorvel::store::test::TempDir dir;
    const fs::path parent = dir.path() / "cache";
    quorvel::store::test::writeFile(parent, "a file where the cache folder goes");
    const StagingFolder folder(parent);
    EXPECT_FALSE(folder.isValid());
    EXPECT_EQ(folder.error(), ENOTDIR);
    EXPECT_EQ(removeStaleStagingFolders(parent), -1);
}
