/*
 * Exercises ExclusiveTempFile. create opens a hidden temporary beside the target and reports
 * failure through its errno out-parameter, and writes go through descriptor(). publish moves the
 * data to the target only when nothing, not even a link, is there yet, returning 0 or an errno. A
 * file that is dropped, moved from or discarded leaves no temporary. targetOfTemporaryName
 * recovers the target from a name of the form dot, target, dot, ten digits, suffix.
 */
#include "platform/ExclusiveTempFile.h"

#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>

#include <unistd.h>

using quorvel::platform::ExclusiveTempFile;
using quorvel::store::test::TempDir;
using quorvel::store::test::contentsOf;
using quorvel::store::test::namesIn;
namespace fs = std::filesystem;

TEST(ExclusiveTempFile, WritesUnderAHiddenNameAndAppearsWholeAtTheTarget)
{
    TempDir dir;
    int error = -1;
    auto file = ExclusiveTempFile::create(dir.path() / "a.m4a", error);
    ASSERT_TRUE(file);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(file->temporaryPath().parent_path(), dir.path());
    EXPECT_EQ(file->temporaryPath().filename().string().front(), '.');
    ASSERT_EQ(::write(file->descriptor(), "data", 4), 4);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{file->temporaryPath().filename().string()});

    EXPECT_EQ(file->publish(), 0);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.m4a"});
    EXPECT_EQ(contentsOf(dir.path() / "a.m4a"), "data");
    // Destroying the object after a successful publish leaves the published file in place.
    file.reset();
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.m4a"});
}

TEST(ExclusiveTempFile, ATakenTargetIsKeptAndTheTemporaryGoes)
{
    TempDir dir;
    quorvel::store::test::writeFile(dir.path() / "a.m4a", "mine");
    int error = 0;
    auto file = ExclusiveTempFile::create(dir.path() / "a.m4a", error);
    ASSERT_TRUE(file);
    ASSERT_EQ(::write(file->descriptor(), "new", 3), 3);
    // EEXIST from publish leaves the existing file untouched and still removes the temporary.
    EXPECT_EQ(file->publish(), EEXIST);
    EXPECT_EQ(namesIn(dir.path()), std::vector<std::string>{"a.m4a"});
    EXPECT_EQ(contentsOf(dir.path() / "a.m4a"), "mine");

    // A link at the target counts as taken too: nothing is written through it.
    fs::create_symlink(dir.path() / "elsewhere", dir.path() / "b.m4a");
    auto linked = ExclusiveTempFile::create(dir.path() / "b.m4a", error);
    ASSERT_TRUE(linked);
    EXPECT_EQ(linked->publish(), EEXIST);
    // The link's destination was never created, so publish did not write through the link.
    EXPECT_FALSE(fs::exists(dir.path() / "elsewhere"));
}

TEST(ExclusiveTempFile, DiscardedOrDroppedLeavesNothing)
{
    TempDir dir;
    int error = 0;
    {
        auto dropped = ExclusiveTempFile::create(dir.path() / "a.m4a", error);
        ASSERT_TRUE(dropped);
        // Moving out leaves two objects over one temporary; once both go at scope end, the file is
        // gone.
        auto moved = std::move(*dropped);
        EXPECT_EQ(namesIn(dir.path()).size(), 1u);
    }
    EXPECT_TRUE(namesIn(dir.path()).empty());
    auto discarded = ExclusiveTempFile::create(dir.path() / "a.m4a", error);
    discarded->discard();
    // A second discard is allowed and changes nothing.
    discarded->discard();
    EXPECT_TRUE(namesIn(dir.path()).empty());
}

TEST(ExclusiveTempFile, AMissingFolderGivesItsErrno)
{
    TempDir dir;
    int error = 0;
    EXPECT_FALSE(ExclusiveTempFile::create(dir.path() / "none" / "a.m4a", error));
    EXPECT_EQ(error, ENOENT);
}

TEST(ExclusiveTempFile, ATemporaryNameTellsItsTargetAndNoOtherNameDoes)
{
    TempDir dir;
    int error = 0;
    auto file = ExclusiveTempFile::create(dir.path() / "1618846245123_000000000001.m4a", error);
    ASSERT_TRUE(file);
    EXPECT_EQ(quorvel::platform::targetOfTemporaryName(file->temporaryPath().filename().string()),
              "1618846245123_000000000001.m4a");
    EXPECT_EQ(quorvel::platform::targetOfTemporaryName(".a.b.0123456789.part", ".part"), "a.b");
    // Each name breaks the form in one place: no leading dot, nine digits, no suffix, an empty
    // target, a letter among the digits, a dash before the digits, no target part, a bare suffix,
    // or nothing at all.
    for (const char* other : {"a.m4a.0123456789.tmp", ".a.m4a.012345678.tmp", ".a.m4a.0123456789", "..0123456789.tmp",
                              ".a.m4a.012345678A.tmp", ".a.m4a-0123456789.tmp", ".0123456789.tmp", ".tmp", ""})
        EXPECT_EQ(quorvel::platform::targetOfTemporaryName(other), std::nullopt) << other;
}
