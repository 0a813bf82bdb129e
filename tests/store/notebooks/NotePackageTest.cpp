/*
 * Checks the note package helpers: folder and archive names built from a page address, and
 * unzipNoteFile, which unpacks a zip into the package folder and deletes the archive only when it
 * succeeds. Archives are built with makeZip and inspected on disk through itemsBelow, and some
 * failures are also checked through the text that TraceCapture collects. After any refusal or
 * damaged archive, the disk must look exactly as it did before, with the archive still present and
 * no package folder.
 */
#include "store/notebooks/NotePackage.h"

#include "fakes/TraceCapture.h"
#include "store/StoreTestSupport.h"
#include "store/ZipTestSupport.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace quorvel::store;
using namespace quorvel::store::test;
using quorvel::fakes::TraceCapture;

namespace {

// Small notebook definition whose section, owner and code match the 3_27_611 names used
// throughout; its bytes are compared after unpacking.
const std::string kPgdef = "<pgdef version='1'><book><section>3</section><owner>27</owner><code>611</code></book></pgdef>";

// Every item below the folder, as relative paths.
std::vector<std::string> itemsBelow(const fs::path& folder)
{
    std::vector<std::string> items;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        items.push_back(item.path().lexically_relative(folder).string());
    // Sorted so that comparisons do not depend on the order in which the directory iterator visits
    // entries.
    std::sort(items.begin(), items.end());
    return items;
}

} // namespace

TEST(NotePackage, FolderAndArchiveAreNamedByThePageAddress)
{
    EXPECT_EQ(notePackageFolderName(3, 27, 611), "3_27_611");
    EXPECT_EQ(notePackageArchivePath("/data/NoteData/3_27_611"), fs::path("/data/NoteData/3_27_611.zip"));
    // A trailing separator on the folder still gives the sibling archive path, not a file inside
    // the folder.
    EXPECT_EQ(notePackageArchivePath("/data/NoteData/3_27_611/"), fs::path("/data/NoteData/3_27_611.zip"));
}

TEST(NotePackage, UnpacksEveryEntryIntoTheFolderAndDeletesTheArchive)
{
    TempDir temp;
    const fs::path archive = temp.path() / "3_27_611.zip";
    // The entries mix plain files, an explicit directory entry and a path with a dot-dot segment
    // that still stays inside the package.
    ASSERT_TRUE(makeZip(archive, {{"note_570.pgdef", kPgdef},
                                  {"note_570.pdf", "%PDF-1.4"},
                                  {"extra/", ""},
                                  {"extra/cover.png", "png"},
                                  {"nested/deeper/a/../b.txt", "b"}}));

    EXPECT_TRUE(unzipNoteFile(archive, temp.path() / "3_27_611"));

    EXPECT_FALSE(fs::exists(archive));
    // The dot-dot entry lands at nested/deeper/b.txt and no folder named a appears, so the path is
    // resolved lexically before anything is written.
    EXPECT_EQ(itemsBelow(temp.path() / "3_27_611"),
              (std::vector<std::string>{"extra", "extra/cover.png", "nested", "nested/deeper", "nested/deeper/b.txt",
                                        "note_570.pdf", "note_570.pgdef"}));
    EXPECT_EQ(readBytes(temp.path() / "3_27_611" / "note_570.pgdef"), kPgdef);
    // Seven items in the package folder plus the folder itself make 8; with the archive deleted,
    // any further item is a leftover.
    EXPECT_EQ(itemsBelow(temp.path()).size(), 8u) << "no temporary folder is left";
}

TEST(NotePackage, RefusesHostilePackagesWithoutWritingAnything)
{
    struct Case {
        const char* name;
        std::vector<ZipEntry> entries;
        UnzipLimits limits;
        const char* reason;
    };
    const std::string big(4096, 'x');
    // Each case pairs hostile entries and optional limits with the text the trace must contain;
    // the default UnzipLimits leaves only the path and link checks to refuse.
    const std::vector<Case> cases{
        {"parent folder", {{"note_570.pgdef", kPgdef}, {"../x", "escaped"}}, {}, "outside the package folder"},
        {"parent inside a path", {{"note_570.pgdef", kPgdef}, {"a/../../x", "escaped"}}, {},
         "outside the package folder"},
        {"absolute path", {{"note_570.pgdef", kPgdef}, {"/tmp/quorvel-abs-entry", "escaped"}}, {},
         "outside the package folder"},
        {"symbolic link", {{"note_570.pgdef", kPgdef}, {"link", "../../x", S_IFLNK | 0777}}, {}, "a link"},
        {"link then file through it", {{"link/", "", S_IFLNK | 0777}, {"link/x", "escaped"}}, {}, "a link"},
        {"oversized entry", {{"note_570.pgdef", kPgdef}, {"big.bin", big}}, {.maxTotalSize = 1024}, "larger than"},
        {"too many entries", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, {.maxTotalSize = 1024, .maxEntries = 2},
         "too many entries"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir temp;
        const fs::path root = temp.path() / "root";
        const fs::path archive = root / "NoteData" / "3_27_611.zip";
        fs::create_directories(archive.parent_path());
        if (!makeZip(archive, c.entries)) {
            ADD_FAILURE() << "libzip refused to build the archive";
            continue;
        }

        TraceCapture trace;
        // The archive sits two levels below root, so an entry such as ../x, a/../../x or a link to
        // ../../x would still land inside the temporary folder and show up in the listing below.
        EXPECT_FALSE(unzipNoteFile(archive, root / "NoteData" / "3_27_611", c.limits));
        EXPECT_TRUE(trace.contains(c.reason));

        // Nothing may be written before the refusal, not even the valid entry listed first: only
        // the archive and its parent folders remain.
        EXPECT_EQ(itemsBelow(temp.path()), (std::vector<std::string>{"root", "root/NoteData", "root/NoteData/3_27_611.zip"}));
        // The absolute-path case must not have written outside the temporary folder either.
        EXPECT_FALSE(fs::exists("/tmp/quorvel-abs-entry"));
    }
}

TEST(NotePackage, EntryWithABadChecksumLeavesNoFolder)
{
    TempDir temp;
    const fs::path archive = temp.path() / "3_27_611.zip";
    ASSERT_TRUE(makeZip(archive, {{"note_570.pgdef", kPgdef}, {"note_570.pdf", "%PDF-1.4 page backgrounds"}}));
    // Damages the stored bytes of the second entry, so its checksum fails after the first entry
    // may already have been extracted.
    ASSERT_TRUE(spoilEntry(archive, "page backgrounds"));
    TraceCapture trace;

    EXPECT_FALSE(unzipNoteFile(archive, temp.path() / "3_27_611"));

    // The whole package folder is gone even though the first entry was valid, and the archive is
    // kept, unlike after a successful unpack.
    EXPECT_FALSE(fs::exists(temp.path() / "3_27_611"));
    EXPECT_TRUE(fs::exists(archive));
    EXPECT_TRUE(trace.contains("Unzipping Error: "));
}

TEST(NotePackage, ArchiveThatIsNotAZipLeavesNoFolder)
{
    TempDir temp;
    const fs::path archive = temp.path() / "3_27_611.zip";
    writeFile(archive, "<html>not a package</html>");

    EXPECT_FALSE(unzipNoteFile(archive, temp.path() / "3_27_611"));
    // A file of HTML text fails to open as a zip, and the listing shows that no folder was
    // created.
    EXPECT_EQ(itemsBelow(temp.path()), (std::vector<std::string>{"3_27_611.zip"}));
}
