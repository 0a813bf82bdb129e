// The audio exchange's two lists over a real recording folder.
#include "sync/AudioFileLists.h"

#include "platform/UserDefaults.h"
#include "store/StoreTestSupport.h"
#include "sync/RecordingFolder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quorvel::sync {
namespace {

namespace fs = std::filesystem;

// Creates any missing parent folders, then writes the bytes in binary mode; the temporary stream
// is flushed and closed at the end of the statement.
void write(const fs::path& file, std::string_view bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

class AudioFileListsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Folder layout: 1, 6 and 7 hold one byte, 2 is empty, 3 sits only in the sub folder, and
        // 4 is a link to gone.m4a, which is never created.
        const fs::path f = folder_.path();
        write(f / "1_210419153045.m4a", "a");
        write(f / "2_210419153045.m4a", "");
        write(f / "6_210419153045.m4a", "a");
        write(f / "7_210419153045.m4a", "a");
        write(f / "sub" / "3_210419153045.m4a", "a");
        fs::create_symlink(f / "gone.m4a", f / "4_210419153045.m4a");
        test::useRecordingFolder(defaults_, f);
    }

    store::test::TempDir folder_;
    platform::InMemoryUserDefaults defaults_;
};

TEST_F(AudioFileListsTest, OnlyRecordingNamesWithNothingInTheFolderAreDownloaded)
{
    // Of the names absent from the folder's top level, only 5 and 3 (3 is only in sub) are
    // expected back. The dangling link 4 counts as present, and the path-like, hidden,
    // one-digit-short and extension-less names are not treated as recordings.
    const std::vector<std::string> stored{"1_210419153045.m4a", "5_210419153045.m4a", "4_210419153045.m4a",
                                          "2_210419153045.m4a", "3_210419153045.m4a", "../x.m4a", "a/b.m4a",
                                          ".m4a", "8_21041915304.m4a", "sub"};
    EXPECT_EQ(getNotDownloadedFileFromInkServer(stored, defaults_),
              (std::vector<std::string>{"5_210419153045.m4a", "3_210419153045.m4a"}));
}

TEST_F(AudioFileListsTest, OnlyTheFoldersOwnNonEmptyRecordingsMissingFromTheStorageAreUploaded)
{
    // Candidates: 1 is stored, 2 is empty, 3 is not the folder's own, and 4 is a link. 7 is stored
    // only under an upper-case extension, which does not match, so 6 and 7 remain.
    auto local = getNotUploadedFileFromLocal({"1_210419153045.m4a", "7_210419153045.M4A", "3_210419153045.m4a"}, defaults_);
    // Sorted because the order of the result is not asserted.
    std::sort(local.begin(), local.end());
    EXPECT_EQ(local, (std::vector<std::string>{"6_210419153045.m4a", "7_210419153045.m4a"}));
}

TEST_F(AudioFileListsTest, WithoutARecordingFolderBothListsAreEmpty)
{
    // With this key gone no folder is configured, so both lists are empty even for a name found
    // nowhere.
    defaults_.remove("tavoPenDataDestination");
    EXPECT_TRUE(getNotDownloadedFileFromInkServer({"5_210419153045.m4a"}, defaults_).empty());
    EXPECT_TRUE(getNotUploadedFileFromLocal({}, defaults_).empty());
}

} // namespace
} // namespace quorvel::sync
