/*
 * Tests the device listing, PenDataStaging and ImportRun on a temporary volume and staging folder.
 * listDeviceFiles is checked for order and for what it skips; staging is checked for generated
 * names, duplicate keys, size and file kind. The Run fixture builds an ImportRun on a shared
 * session and RecordingConversion, starts it on the volume, and drains the run's worker, the
 * conversion and the main queue with settleRun before checking session counters, display text,
 * alerts and checksum notifications. Later tests cover cancelling on the first bad file, results
 * that arrive after the run is released, the wipe plan's order and the cleanup of older staging
 * folders.
 */
#include "ConversionFixture.h"
#include "ScriptedExporter.h"
#include "recorder/device/PenDataWriter.h"
#include "recorder/import/ImportRun.h"

#include "platform/NotificationCenter.h"

#include <fstream>
#include <set>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace quorvel;
using namespace quorvel::recorder;
using namespace quorvel::recorder::test;
using quorvel::store::test::writeFile;

namespace {

// The two headers differ only in note, so their files carry different keys; noteA's section,
// owner, note and mac appear in the stored key that the wipe-order test sets.
const PenDataHeader noteA{.section = 3, .owner = {27, 0, 0}, .note = 7, .mac = {1, 2, 3, 4, 5, 6}};
const PenDataHeader noteB{.section = 3, .owner = {27, 0, 0}, .note = 8, .mac = {1, 2, 3, 4, 5, 6}};
// One stroke whose dotCount of 4 matches the four dots written to the dot file.
const std::vector<StrokeRecordFields> oneStroke{{.downTime = 1000, .dotCount = 4}};
const std::vector<DotRecordFields> fourDots(4);

std::string contents(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void put(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    writeFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

std::vector<std::string> names(const std::vector<DeviceFile>& files, const fs::path& volume)
{
    std::vector<std::string> result;
    for (const DeviceFile& file : files)
        result.push_back(file.path.lexically_relative(volume).string());
    return result;
}

class EmptyAlert final : public ImportRunAlerts {
public:
    int shown = 0;
    std::vector<int> stagingErrors;
    void showDataIsEmptyAlert() override { ++shown; }
    void showStagingFailedAlert(int error) override { stagingErrors.push_back(error); }
};

class Run : public ConversionFixture {
protected:
    fs::path volume() const { return dir.path() / "device"; }
    fs::path staging() const { return dir.path() / "cache"; }

    // Both notes' files; the two stroke files share one name in two subfolders.
    void twoNotes()
    {
        put(volume() / "PEN_DATA/A/note.stk", PenDataWriter(noteA).strokeFile(oneStroke));
        put(volume() / "PEN_DATA/A/note.dot", PenDataWriter(noteA).dotFile(fourDots));
        put(volume() / "PEN_DATA/B/note.stk", PenDataWriter(noteB).strokeFile(oneStroke));
        put(volume() / "PEN_DATA/B/note.dot", PenDataWriter(noteB).dotFile(fourDots));
    }

    void start()
    {
        run = ImportRun::create(session, conversion, emptyAlert, staging(), notifications);
        run->copyAndParseDirectoryItem(volume());
    }

    // The worker and the main queue until neither has anything left.
    void settleRun()
    {
        // Loops because pumping the main queue may queue more work for the worker or the
        // conversion; it stops once a pump runs nothing.
        do {
            run->waitUntilIdle();
            conversion.waitUntilIdle();
        } while (main.pump() > 0);
    }

    int checksumPosts() const { return posts; }

    // Declared before conversion, which is given *exporter, so it is constructed first and
    // destroyed last.
    std::unique_ptr<ScriptedExporter> exporter = std::make_unique<ScriptedExporter>();
    RecordingConversion conversion{session, *exporter, alerts, scheduler};
    EmptyAlert emptyAlert;
    int posts = 0;
    platform::NotificationCenter notifications;
    // Declared after notifications, so the observer is built after the centre and removed before
    // it; it counts checksum error posts.
    platform::ScopedObserver checksum{notifications,
                                      checkSumErrorDetectorNotification, [this](const auto&) { ++posts; }};
    std::shared_ptr<ImportRun> run;
};

} // namespace

TEST(DeviceListing, PenDataFirstDepthFirstInByteOrderWithoutHiddenItemsOrLinks)
{
    store::test::TempDir dir;
    const fs::path volume = dir.path();
    for (const char* name : {"REC/b.wav", "REC/A.wav", "PEN_DATA/z", "PEN_DATA/sub/y", "PEN_DATA/sub/.hidden",
                             "PEN_DATA/.secret/x", "PEN_DATA/a", "PEN_DATA/sub2/w", "outside"})
        writeFile(volume / name, "x");
    fs::create_symlink(volume / "outside", volume / "PEN_DATA/link");
    fs::create_directory_symlink(volume / "REC", volume / "PEN_DATA/recLink");
    ASSERT_EQ(::mkfifo((volume / "PEN_DATA/fifo").c_str(), 0600), 0);

    // PEN_DATA comes before REC, sub's contents come before sub2, and 'A' sorts before 'b' by byte
    // value. Hidden names, both links, the fifo and the root-level 'outside' are left out.
    EXPECT_EQ(names(listDeviceFiles(volume), volume),
              (std::vector<std::string>{"PEN_DATA/a", "PEN_DATA/sub/y", "PEN_DATA/sub2/w", "PEN_DATA/z",
                                        "REC/A.wav", "REC/b.wav"}));
}

TEST(DeviceListing, AFolderThatIsALinkListsNothing)
{
    store::test::TempDir dir;
    writeFile(dir.path() / "elsewhere/file", "x");
    fs::create_directory_symlink(dir.path() / "elsewhere", dir.path() / "PEN_DATA");
    EXPECT_TRUE(listDeviceFiles(dir.path()).empty());
    // A missing volume also yields an empty list.
    EXPECT_TRUE(listDeviceFiles(dir.path() / "missing").empty());
}

TEST(PenDataStagingTest, RefusesATakenNameAnOversizedFileAndASecondFileUnderOneKey)
{
    store::test::TempDir dir;
    const std::atomic<bool> stop{false};
    put(dir.path() / "dev/a", PenDataWriter(noteA).strokeFile(oneStroke));
    put(dir.path() / "dev/b", PenDataWriter(noteB).strokeFile(oneStroke));
    fs::create_directories(dir.path() / "stage");

    PenDataStaging staging(dir.path() / "stage");
    const StagedPenData first = staging.stage(dir.path() / "dev/a", stop);
    EXPECT_FALSE(first.failed());
    EXPECT_EQ(first.staged, dir.path() / "stage/pd-0001.bin");
    // Staging a again with the same header is refused as a duplicate key; that attempt used
    // pd-0002, so b is offered pd-0003.
    EXPECT_EQ(staging.stage(dir.path() / "dev/a", stop).read.outcome, PenDataOutcome::DuplicateKey);

    writeFile(dir.path() / "stage/pd-0003.bin", "someone else's");
    // The taken name makes b's staging fail with an error, and the existing file is left
    // unchanged.
    EXPECT_NE(staging.stage(dir.path() / "dev/b", stop).error, "");
    EXPECT_EQ(contents(dir.path() / "stage/pd-0003.bin"), "someone else's");

    writeFile(dir.path() / "dev/huge", "T");
    fs::resize_file(dir.path() / "dev/huge", maxPenDataFileSize + 1);
    const StagedPenData huge = staging.stage(dir.path() / "dev/huge", stop);
    // One byte over maxPenDataFileSize is TooLarge, and nothing is staged.
    EXPECT_EQ(huge.read.outcome, PenDataOutcome::TooLarge);
    EXPECT_TRUE(huge.staged.empty());

    writeFile(dir.path() / "dev/NOTE.WAV", "RIFF");
    const StagedPenData other = staging.stage(dir.path() / "dev/NOTE.WAV", stop);
    EXPECT_EQ(other.read.outcome, PenDataOutcome::OtherKind);
    // A file of another kind is not a failure, but it is not staged either.
    EXPECT_FALSE(other.failed());
    EXPECT_TRUE(other.staged.empty());
}

TEST_F(Run, ReadsEveryNoteUnderGeneratedNamesAndStartsTheSaveStepAfterTheLast)
{
    twoNotes();
    writeFile(volume() / "REC/NOTE.WAV", "RIFF");  // a capital name is no recording
    start();
    settleRun();

    // The total is the five listed files plus one, as the empty device's total of 1 shows; five
    // finished gives the display's 5 / 6.
    EXPECT_EQ(session->taskTotalCount, 6);
    EXPECT_EQ(session->fileFinishedCount, 5);
    EXPECT_EQ(steps.saveStarts, 1);
    EXPECT_EQ(session->offlineStrokeDataDict.size(), 2u);
    EXPECT_EQ(session->offlineDotDataDict.size(), 2u);
    // One staged copy per pen data file is kept for cancelling, and the wav is not among them.
    EXPECT_EQ(session->offlineDataURLArrayForCancelTransfer.size(), 4u);
    EXPECT_EQ(run->importedPenDataFiles().size(), 4u);
    EXPECT_EQ(display.count, "5 / 6");
    EXPECT_EQ(checksumPosts(), 0);
    EXPECT_TRUE(traces.contains("===== convertContiniousAudioFiles"));
}

TEST_F(Run, RecordingsAreQueuedAndConvertedAfterThePenData)
{
    twoNotes();
    fs::create_directories(volume() / "REC");
    exporter->seconds[recording("210419-153045-123.wav", 0.01)] = 2;
    start();
    settleRun();

    EXPECT_EQ(session->taskTotalCount, 6);
    // The single recording reaches the exporter exactly once.
    EXPECT_EQ(exporter->calls().size(), 1u);
    EXPECT_EQ(session->fileFinishedCount, 5);
    EXPECT_EQ(steps.saveStarts, 1);
}

TEST_F(Run, AnEmptyDeviceShowsItsAlertAndStartsNothing)
{
    fs::create_directories(volume() / "PEN_DATA/.hidden");
    start();
    settleRun();
    EXPECT_EQ(emptyAlert.shown, 1);
    // A volume with only a hidden folder counts as empty: the alert shows once and the total stays
    // at its base of 1.
    EXPECT_EQ(session->taskTotalCount, 1);
    EXPECT_EQ(steps.saveStarts, 0);
}

TEST_F(Run, TheFirstFailureCancelsTheImportAndNothingAfterItIsCopiedOrRead)
{
    // Checked while the alert's own event loop serves the main queue, as a modal alert would.
    platform::ScopedObserver nested(notifications, checkSumErrorDetectorNotification,
                                    [this](const auto&) {
                                        run->waitUntilIdle();
                                        main.pump();
                                    });
    put(volume() / "PEN_DATA/1", PenDataWriter(noteA).strokeFile(oneStroke));
    // File 2's dot data has a bad record checksum, and file 3 comes after it.
    put(volume() / "PEN_DATA/2", PenDataWriter(noteA).badRecordChecksum(0).dotFile(fourDots));
    put(volume() / "PEN_DATA/3", PenDataWriter(noteB).strokeFile(oneStroke));
    start();
    settleRun();

    EXPECT_EQ(checksumPosts(), 1);
    EXPECT_TRUE(session->isCancelled());
    // Only file 1's result was applied before the cancel.
    EXPECT_EQ(session->fileFinishedCount, 1);
    EXPECT_EQ(session->offlineStrokeDataDict.size(), 1u);
    EXPECT_EQ(session->offlineDataURLArrayForCancelTransfer.size(), 2u);  // the third never staged
    EXPECT_EQ(steps.saveStarts, 0);
    EXPECT_TRUE(exporter->calls().empty());
}

TEST_F(Run, ResultsAfterTheRunIsGoneAreDroppedAndItsStagingGoesWithIt)
{
    twoNotes();
    start();
    // The run is released before its queued results are pumped, so those results apply nothing,
    // and releasing the run empties its staging folder.
    run->waitUntilIdle();
    run.reset();
    main.pump();
    EXPECT_EQ(session->fileFinishedCount, 0);
    EXPECT_TRUE(session->offlineStrokeDataDict.empty());
    EXPECT_TRUE(fs::is_empty(staging()));
}

TEST_F(Run, TheWipeTakesANotesDotFileBeforeItsStrokeFileAndASessionsFirstRecordingLast)
{
    put(volume() / "PEN_DATA/A/1.stk", PenDataWriter(noteA).strokeFile(oneStroke));
    put(volume() / "PEN_DATA/A/2.dot", PenDataWriter(noteA).dotFile(fourDots));
    for (const auto& [name, sequence] : {std::pair{"210419-160000-000.wav", 0}, {"210419-160001-000.wav", 1}})
        exporter->seconds[recording(name, 0.01, sequence ? 0x00 : 0xFF, static_cast<std::uint8_t>(sequence), 9)] = 1;
    start();
    settleRun();
    // Marks noteA as stored after the run, so its files enter the wipe plan.
    session->storedPenDataKeys = {"3_27_7_010203040506"};
    // Within the note, the dot file comes before the stroke file; the sequence 0 recording comes
    // after the sequence 1 recording.
    EXPECT_EQ(names(run->wipePlan().files, volume()),
              (std::vector<std::string>{"PEN_DATA/A/2.dot", "PEN_DATA/A/1.stk", "REC/210419-160001-000.wav",
                                        "REC/210419-160000-000.wav"}));
}

TEST_F(Run, StagingFoldersOfKilledRunsGoWhenTheNextRunIsMadeAndNothingElseDoes)
{
    twoNotes();
    start();
    settleRun();
    // The current run's staging folder, found from one of its staged copies.
    const fs::path running = session->offlineDataURLArrayForCancelTransfer.front().parent_path();
    writeFile(staging() / "tavo-import-Ab12Cd/pd-0001.bin", "a killed run's copy");
    writeFile(staging() / "tavo-import-file", "not a folder");
    writeFile(staging() / "other/kept", "not a staging folder");
    writeFile(dir.path() / "elsewhere/kept", "behind a link");
    fs::create_directory_symlink(dir.path() / "elsewhere", staging() / "tavo-import-link");

    // Making the next run removes only the leftover tavo-import folder. The running run's folder,
    // the plain file, the other folder and the link all stay, and the link's target is left
    // untouched.
    const auto next = ImportRun::create(session, conversion, emptyAlert, staging(), notifications);
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(staging()))
        left.insert(entry.path().filename().string());
    EXPECT_FALSE(left.contains("tavo-import-Ab12Cd"));
    EXPECT_TRUE(left.contains(running.filename().string())) << "the running import keeps its folder";
    EXPECT_FALSE(fs::is_empty(running));
    EXPECT_EQ(left.size(), 5u);  // the running run's, the next run's, the file, the other folder and the link
    EXPECT_EQ(contents(dir.path() / "elsewhere/kept"), "behind a link");
}
