/*
 * Tests wipeImportedFiles, which deletes the files a WipePlan lists from a device volume and
 * refuses when the plan or the mount no longer holds. The fixture builds a volume with two stroke
 * files and one wav, plus one m4a in a separate recordings folder. plan() snapshots the volume's
 * listing and st_dev, and mounts() reports the volume as mounted. Each test takes a plan, changes
 * the disk, the plan or the mount list, then checks the outcome flags and what left() finds.
 */
#include "recorder/import/DeviceWipe.h"

#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace quorvel;
using namespace quorvel::recorder;
using quorvel::store::test::writeFile;

namespace {

class Wipe : public ::testing::Test {
protected:
    Wipe()
    {
        for (const char* name : {"PEN_DATA/A/note.stk", "PEN_DATA/B/note.stk", "REC/210419-153045-123.wav"})
            writeFile(volume() / name, "imported");
        writeFile(recordings() / "1618846245123_000000000001.m4a", "m4a");
    }

    fs::path volume() const { return dir.path() / "media" / "KTR-M700"; }
    fs::path recordings() const { return dir.path() / "TavoData"; }

    // Everything listed now is imported, and the one m4a stands in for the recording.
    WipePlan plan() const
    {
        // The plan carries the volume's st_dev; the 'another file system' case below shows that a
        // plan whose device no longer matches is refused.
        struct stat status {};
        ::stat(volume().c_str(), &status);
        // Appending an empty path gives the volume root a trailing separator.
        return {volume() / "", status.st_dev, listDeviceFiles(volume()), {recordings() / "1618846245123_000000000001.m4a"},
                false};
    }

    std::vector<store::MountedVolume> mounts() const
    {
        return {{QString::fromStdString(volume().string()), true, 1, 1}};
    }

    // Every file below the volume, relative to it.
    std::vector<std::string> left() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::recursive_directory_iterator(volume()))
            names.push_back(entry.path().lexically_relative(volume()).string());
        std::sort(names.begin(), names.end());
        return names;
    }

    store::test::TempDir dir;
};

} // namespace

TEST_F(Wipe, RemovesTheImportedFilesAndTheFoldersTheyLeaveEmpty)
{
    EXPECT_TRUE(wipeImportedFiles(plan(), mounts()).foldersGone);
    // An empty listing means the emptied A, B, PEN_DATA and REC folders were removed too, not just
    // the three files.
    EXPECT_TRUE(left().empty());
}

TEST_F(Wipe, KeepsUnlistedAndChangedFilesAndALinksTarget)
{
    // The plan is taken first, so later.stk is unlisted and B's note.stk no longer holds what was
    // listed.
    WipePlan imported = plan();
    writeFile(volume() / "PEN_DATA/A/later.stk", "written after the listing");
    writeFile(volume() / "PEN_DATA/B/note.stk", "changed since the listing");
    writeFile(dir.path() / "outside", "not the device's");
    fs::create_symlink(dir.path() / "outside", volume() / "REC/link.wav");

    const WipeOutcome outcome = wipeImportedFiles(imported, mounts());
    EXPECT_FALSE(outcome.refused);
    EXPECT_FALSE(outcome.foldersGone);
    // Folders that still hold a kept file stay; of the listed files, only A's note.stk and the wav
    // are gone.
    EXPECT_EQ(left(), (std::vector<std::string>{"PEN_DATA", "PEN_DATA/A", "PEN_DATA/A/later.stk", "PEN_DATA/B",
                                                "PEN_DATA/B/note.stk", "REC", "REC/link.wav"}));
    EXPECT_TRUE(fs::exists(dir.path() / "outside"));
}

TEST_F(Wipe, KeepsTheWholeDeviceUnlessEverythingWasSavedAndItIsStillTheMount)
{
    // Each case spoils exactly one thing the wipe depends on: a failed write, an m4a that is
    // missing or empty, the mount, the st_dev or the mount's root path.
    const std::vector<std::pair<const char*, std::function<void(WipePlan&, std::vector<store::MountedVolume>&)>>>
        cases{
            {"a stroke was not stored", [](WipePlan& p, auto&) { p.writeFailed = true; }},
            {"an m4a is missing", [](WipePlan& p, auto&) { p.outputs.push_back(p.outputs.front().string() + "x"); }},
            {"an m4a is empty",
             [](WipePlan& p, auto&) { std::ofstream(p.outputs.front(), std::ios::trunc).close(); }},
            {"no longer mounted", [](WipePlan&, auto& m) { m.clear(); }},
            {"another file system", [](WipePlan& p, auto&) { p.device += 1; }},
            {"not a device mount",
             [](WipePlan&, auto& m) { m.front().rootPath.replace(QLatin1String("KTR-M700"), QLatin1String("KTR")); }},
        };
    // Every case gets a fresh plan and mount list; 7 entries is the untouched volume: PEN_DATA, A,
    // B, REC and the three files.
    for (const auto& [why, spoil] : cases) {
        WipePlan imported = plan();
        auto mounted = mounts();
        spoil(imported, mounted);
        EXPECT_TRUE(wipeImportedFiles(imported, mounted).refused) << why;
        EXPECT_EQ(left().size(), 7u) << why;
        // Restores the m4a that the 'empty' case truncated, so the next case starts whole.
        writeFile(recordings() / "1618846245123_000000000001.m4a", "m4a");
    }
}

TEST_F(Wipe, RefusesADeviceFolderReplacedByALink)
{
    const WipePlan imported = plan();
    fs::rename(volume() / "PEN_DATA", dir.path() / "moved");
    fs::create_directory_symlink(dir.path() / "moved", volume() / "PEN_DATA");
    // The link appeared after the listing, and the whole wipe is refused, so even REC's wav, which
    // sits outside the link, survives.
    EXPECT_TRUE(wipeImportedFiles(imported, mounts()).refused);
    EXPECT_TRUE(fs::exists(dir.path() / "moved/A/note.stk"));
    EXPECT_TRUE(fs::exists(volume() / "REC/210419-153045-123.wav"));
}
