// The next import's sweep of the temporaries that killed conversions left in the recording folder.
#include "recorder/import/RecordingTemporaries.h"

#include "platform/FileDescriptor.h"
#include "platform/FolderLock.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <sys/file.h>

namespace fs = std::filesystem;
using namespace quorvel;
using namespace quorvel::recorder;
using quorvel::store::test::namesIn;
using quorvel::store::test::writeFile;

TEST(RecordingTemporaries, OnlyTheExportersOwnLeftoversGoAndNoneWhileAnExportWrites)
{
    store::test::TempDir dir;
    const fs::path folder = dir.path() / "TavoData";
    const std::vector<std::string> leftovers{".1618846245123_000000000001.m4a.abcdefghij.tmp",
                                             ".0_000000000002.m4a.0123456789.tmp"};
    const std::vector<std::string> kept{
        "1618846245123_000000000001.m4a",              // a whole recording
        ".notes.tmp",                                   // hidden, but no temporary of ours
        ".photo.jpg.abcdefghij.tmp",                    // a temporary of something else
        ".1618846245123_12345.m4a.abcdefghij.tmp",      // of a name the program never gives
        ".1618846245123_000000000003.m4a.abcdefghij.tmp", // a link, never followed
    };
    for (const std::string& name : leftovers)
        writeFile(folder / name, "half");
    writeFile(folder / ".1618846245123_000000000002.m4a.abcdefghij.tmp", "");  // an empty one too
    for (const std::string& name : {kept[0], kept[1], kept[2], kept[3]})
        writeFile(folder / name, "mine");
    writeFile(dir.path() / "target", "elsewhere");
    fs::create_symlink(dir.path() / "target", folder / kept[4]);

    {
        // An export writing into the folder holds a shared lock on it.
        const platform::FileDescriptor writing(platform::lockFolder(folder, LOCK_SH));
        ASSERT_TRUE(writing.valid());
        EXPECT_EQ(removeLeftoverRecordingTemporaries(folder), -1);
        EXPECT_EQ(namesIn(folder).size(), kept.size() + 3);
    }
    EXPECT_EQ(removeLeftoverRecordingTemporaries(folder), 3);
    std::vector<std::string> left = kept;
    std::sort(left.begin(), left.end());
    EXPECT_EQ(namesIn(folder), left);
    EXPECT_EQ(store::test::contentsOf(dir.path() / "target"), "elsewhere");

    EXPECT_EQ(removeLeftoverRecordingTemporaries(dir.path() / "none yet"), 0);
}
