// Downloaded recordings written on the file queue: whole or not at all, never over a file, nothing
// left behind. The threading build runs these with five downloads at once.
#include "sync/core/AudioFileSink.h"

#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <optional>
#include <thread>
#include <vector>

#include <sys/stat.h>

namespace quorvel::sync {
namespace {

namespace fs = std::filesystem;
using Outcome = AudioFileSink::Outcome;
using store::test::contentsOf;
using store::test::namesIn;

// A recording-shaped name; the sweep test below shows that only names of this shape count as a
// download's temporaries.
constexpr const char* kName = "1618846245000_210419153045.m4a";

class AudioFileSinkTest : public ::testing::Test {
protected:
    // Defaults to a 1 MiB limit and no cancellation; every outcome is appended to outcomes_.
    std::shared_ptr<AudioFileSink> open(const std::string& name, std::uint64_t maxBytes = 1 << 20,
                                        std::function<bool()> cancelled = {})
    {
        return AudioFileSink::open(queue_, folder_.path() / name, maxBytes, std::move(cancelled),
                                   [this](Outcome outcome) { outcomes_.push_back(outcome); });
    }
    // The outcomes, once `count` have come.
    const std::vector<Outcome>& outcomes(std::size_t count = 1)
    {
        // Outcomes arrive through the main queue, so the loop drains the file queue and pumps main
        // until `count` have come. It spins if fewer ever arrive.
        while (outcomes_.size() < count) {
            queue_.waitUntilIdle();
            main_.pump();
        }
        return outcomes_;
    }

    platform::ManualMainQueue main_;
    store::test::TempDir folder_;
    platform::SerialQueue queue_{"synchronize_audio_file_queue"};
    std::vector<Outcome> outcomes_;
};

TEST_F(AudioFileSinkTest, AFinishedFileAppearsWholeUnderItsNameReadableByItsOwnerOnly)
{
    auto sink = open(kName);
    ASSERT_TRUE(sink->write("first "));
    ASSERT_TRUE(sink->write("second"));
    // Once the writes are done, only a part file is present; the final name appears only on
    // finish.
    queue_.waitUntilIdle();
    const auto during = namesIn(folder_.path());
    ASSERT_EQ(during.size(), 1u);
    EXPECT_TRUE(isAudioPartFileName(during[0])) << during[0];
    sink->finish();
    EXPECT_EQ(outcomes(), (std::vector<Outcome>{Outcome::written}));
    EXPECT_EQ(namesIn(folder_.path()), (std::vector<std::string>{kName}));
    EXPECT_EQ(contentsOf(folder_.path() / kName), "first second");
    // The finished file is readable and writable by its owner alone.
    struct stat status {};
    ASSERT_EQ(::stat((folder_.path() / kName).c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(AudioFileSinkTest, ATakenNameKeepsWhatLiesThereAndLeavesNoTemporary)
{
    { std::ofstream(folder_.path() / kName) << "the user's own"; }
    auto sink = open(kName);
    ASSERT_TRUE(sink->write("downloaded"));
    sink->finish();
    EXPECT_EQ(outcomes(), (std::vector<Outcome>{Outcome::exists}));
    EXPECT_EQ(namesIn(folder_.path()), (std::vector<std::string>{kName}));
    EXPECT_EQ(contentsOf(folder_.path() / kName), "the user's own");
}

TEST_F(AudioFileSinkTest, AbandonedTooLargeCancelledOrUnwritableFilesLeaveNothing)
{
    auto cut = open(kName);
    ASSERT_TRUE(cut->write("half"));
    // A second abandon adds no outcome: four sinks end in exactly four outcomes.
    cut->abandon();
    cut->abandon();

    auto large = open("1_000000000001.m4a", 8);
    // Exactly the limit is accepted. The next byte is refused and the count stays at 8.
    EXPECT_TRUE(large->write("12345678"));
    EXPECT_FALSE(large->write("9")) << "one byte past the limit is refused";
    EXPECT_EQ(large->writtenBytes(), 8u);
    large->abandon();

    // The cancel check answers true, so finish abandons instead of writing.
    auto cancelled = open("2_000000000002.m4a", 1 << 20, [] { return true; });
    ASSERT_TRUE(cancelled->write("bytes"));
    cancelled->finish();

    auto nowhere = AudioFileSink::open(queue_, folder_.path() / "missing" / kName, 1 << 20, {},
                                       [this](Outcome outcome) { outcomes_.push_back(outcome); });
    // Writes are queued, so the missing folder shows only at finish, as failed.
    EXPECT_TRUE(nowhere->write("bytes"));
    nowhere->finish();

    EXPECT_EQ(outcomes(4), (std::vector<Outcome>{Outcome::abandoned, Outcome::abandoned, Outcome::abandoned,
                                                 Outcome::failed}));
    EXPECT_TRUE(namesIn(folder_.path()).empty());
}

TEST_F(AudioFileSinkTest, AWriterPausedByABacklogIsToldOnceTheQueueHasCaughtUp)
{
    std::atomic<bool> release{false};
    // Blocks the file queue until release, so written bytes pile up as pending.
    queue_.post([&] {
        while (!release)
            std::this_thread::yield();
    });
    auto sink = open(kName, 64 << 20);
    // One piece of kHighMark bytes reaches the high mark. The resume callback is held until the
    // queue drains, then called once.
    const std::string piece(AudioFileSink::kHighMark, 'x');
    ASSERT_TRUE(sink->write(piece));
    EXPECT_GE(sink->pendingBytes(), AudioFileSink::kHighMark);
    std::atomic<int> resumed{0};
    sink->resumeWhenDrained([&] { ++resumed; });
    EXPECT_EQ(resumed, 0);
    release = true;
    queue_.waitUntilIdle();
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(sink->pendingBytes(), 0u);
    sink->finish();
    EXPECT_EQ(outcomes(), (std::vector<Outcome>{Outcome::written}));
}

TEST_F(AudioFileSinkTest, FiveDownloadsAtOnceEachEndUnderTheirOwnName)
{
    std::vector<std::thread> owners;
    std::atomic<int> done{0};
    std::vector<std::string> names;
    for (int i = 0; i < 5; ++i)
        names.push_back(std::to_string(i) + "_00000000000" + std::to_string(i) + ".m4a");
    for (int i = 0; i < 5; ++i) {
        owners.emplace_back([&, i] {
            auto sink = AudioFileSink::open(queue_, folder_.path() / names[i], 1 << 20, {},
                                            [&](Outcome outcome) { done += outcome == Outcome::written ? 1 : 100; });
            // Each of the five threads writes 50 pieces of 1000 bytes of its own letter.
            for (int piece = 0; piece < 50; ++piece)
                ASSERT_TRUE(sink->write(std::string(1000, char('a' + i))));
            sink->finish();
        });
    }
    for (auto& owner : owners)
        owner.join();
    while (done < 5) {
        queue_.waitUntilIdle();
        main_.pump();
    }
    EXPECT_EQ(done, 5);
    EXPECT_EQ(namesIn(folder_.path()), names);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(contentsOf(folder_.path() / names[i]), std::string(50000, char('a' + i)));
}

TEST(AudioPartFiles, OnlyTheDownloadsOwnTemporariesAreSweptAway)
{
    platform::ManualMainQueue main;
    store::test::TempDir folder;
    // Hidden, a recording name, a dot, ten lowercase letters or digits, then .part.
    const std::vector<std::string> stale{".1618846245000_210419153045.m4a.abcde12345.part", "._000000000001.m4a.0123456789.part"};
    const std::vector<std::string> kept{
        "1618846245000_210419153045.m4a",          // a recording
        ".1618846245000_210419153045.m4a.abcde12345.tmp",  // another writer's temporary
        ".x.m4a.abcde12345.part",                  // not a recording's name
        ".1_000000000001.m4a.ABCDE12345.part",     // not the random form
        ".1_000000000001.m4a.abcde1234.part",      // nine characters
        "1_000000000001.m4a.abcde12345.part",      // not hidden
    };
    for (const auto& name : stale)
        std::ofstream(folder.path() / name) << "x";
    for (const auto& name : kept)
        std::ofstream(folder.path() / name) << "x";
    // A directory and a symlink with stale-shaped names are kept; only regular files are swept.
    fs::create_directory(folder.path() / ".2_000000000002.m4a.abcde12345.part");
    fs::create_symlink(folder.path() / kept[0], folder.path() / ".3_000000000003.m4a.abcde12345.part");

    platform::SerialQueue queue("synchronize_audio_file_queue");
    removeStaleAudioParts(queue, folder.path());
    queue.waitUntilIdle();
    std::vector<std::string> expected = kept;
    expected.push_back(".2_000000000002.m4a.abcde12345.part");
    expected.push_back(".3_000000000003.m4a.abcde12345.part");
    // Sorted to compare against namesIn's list.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(namesIn(folder.path()), expected);
}

} // namespace
} // namespace quorvel::sync
