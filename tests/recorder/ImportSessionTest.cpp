#include "recorder/ImportSession.h"
#include "recorder/device/PenDataWriter.h"

#include "fakes/TraceCapture.h"
#include "ImportFakes.h"
#include "store/StoreTestSupport.h"

#include "platform/MainQueue.h"

#include <gtest/gtest.h>

#include <thread>

namespace fs = std::filesystem;
using namespace quorvel;
using namespace quorvel::recorder;
using namespace quorvel::recorder::test;
using quorvel::store::test::TempDir;
using quorvel::fakes::TraceCapture;
using quorvel::store::test::writeFile;

namespace {
// noteA and noteB share section, owner and mac and differ only in the note number, so they file
// under separate keys. noteA's key joins section 3, owner 27, note 7 and the mac bytes as hex
// pairs.
const PenDataHeader noteA{.section = 3, .owner = {27, 0, 0}, .note = 7, .mac = {1, 2, 3, 4, 5, 6}};
const PenDataHeader noteB{.section = 3, .owner = {27, 0, 0}, .note = 8, .mac = {1, 2, 3, 4, 5, 6}};
// Only downTime is set for each stroke; the other fields keep their default values.
const std::vector<StrokeRecordFields> threeStrokes{{.downTime = 1}, {.downTime = 2}, {.downTime = 3}};
const std::vector<DotRecordFields> fourDots(4);

class Import : public ::testing::Test {
protected:
    // Writes the bytes under the given name in the temporary folder and returns the full path, so
    // every read goes through a real file.
    fs::path copy(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        const fs::path path = folder.path() / name;
        writeFile(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()});
        return path;
    }
    // Counts a finished file as the import run does.
    void finishTask()
    {
        ++session->fileFinishedCount;
        session->checkTransferFinished();
        // The pump runs whatever the check queued for the main thread, such as the count display
        // and the completion.
        main.pump();
    }

    platform::ManualMainQueue main;
    TraceCapture traces;
    TempDir folder;
    std::atomic<bool> processing{false};
    RecordingDisplay display;
    CountingSteps steps;
    // Declared after processing, display and steps, which it is given, because members are
    // initialized in declaration order.
    std::shared_ptr<ImportSession> session = ImportSession::create(processing, display, steps);
};
} // namespace

TEST_F(Import, FilesANotesTwoFilesUnderOneKeyAndEachNoteUnderItsOwn)
{
    EXPECT_EQ(session->readPenDataFile(copy("a.stk", PenDataWriter(noteA).strokeFile(threeStrokes))), PenDataOutcome::Stroke);
    EXPECT_EQ(session->readPenDataFile(copy("a.dot", PenDataWriter(noteA).dotFile(fourDots))), PenDataOutcome::Dot);
    // The file is built from a one-record view of threeStrokes, so noteB's stroke file holds only
    // the first stroke.
    EXPECT_EQ(session->readPenDataFile(copy("b.stk", PenDataWriter(noteB).strokeFile({threeStrokes.data(), 1}))),
              PenDataOutcome::Stroke);
    // There are two stroke keys: noteA's stroke file and dot file share one key, and noteB has its
    // own.
    ASSERT_EQ(session->offlineStrokeDataDict.size(), 2u);
    EXPECT_EQ(session->offlineStrokeDataDict.at("3_27_7_010203040506").size(), 3u);
    EXPECT_EQ(session->offlineStrokeDataDict.at("3_27_8_010203040506").size(), 1u);
    ASSERT_EQ(session->offlineDotDataDict.size(), 1u);
    EXPECT_EQ(session->offlineDotDataDict.at("3_27_7_010203040506").dots.size(), 4u);

    // Each read starts the progress again from 0.
    session->dataTransferProgress = 100;
    session->readPenDataFile(copy("c.other", {0x52, 1, 2}));
    // The reset shows only after the pump, because the display update is queued.
    main.pump();
    EXPECT_EQ(display.progress, "0 %");
}

TEST_F(Import, FailedAndForeignFilesFileNothing)
{
    // One stroke is filed under noteA's key first, so each case below can check that this entry
    // stays at one stroke.
    ASSERT_EQ(session->readPenDataFile(copy("a.stk", PenDataWriter(noteA).strokeFile({threeStrokes.data(), 1}))),
              PenDataOutcome::Stroke);
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        PenDataOutcome outcome;
    };
    // Every case must fail without filing anything. noteB's key never appears, noteA keeps one
    // stroke and no dot file is filed, even for a well-formed second stroke file of noteA or a
    // forged record in a note not yet filed.
    const Case cases[] = {
        {"another kind", PenDataWriter(noteB).kindByte(0x52).strokeFile(threeStrokes), PenDataOutcome::OtherKind},
        {"empty", {}, PenDataOutcome::OtherKind},
        {"third record forged", PenDataWriter(noteA).badRecordChecksum(2).strokeFile(threeStrokes), PenDataOutcome::RecordForged},
        {"third record forged, new note", PenDataWriter(noteB).badRecordChecksum(2).strokeFile(threeStrokes), PenDataOutcome::RecordForged},
        {"a second stroke file of the note", PenDataWriter(noteA).strokeFile(threeStrokes), PenDataOutcome::DuplicateKey},
        {"too short", PenDataWriter(noteB).truncateTo(63).strokeFile(threeStrokes), PenDataOutcome::TooShort},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(session->readPenDataFile(copy("file", c.bytes)), c.outcome) << c.name;
        EXPECT_FALSE(session->offlineStrokeDataDict.contains("3_27_8_010203040506")) << c.name;
        EXPECT_EQ(session->offlineStrokeDataDict.at("3_27_7_010203040506").size(), 1u) << c.name;
        EXPECT_TRUE(session->offlineDotDataDict.empty()) << c.name;
    }
    // A path with no file behind it gives Unreadable.
    EXPECT_EQ(session->readPenDataFile(folder.path() / "missing"), PenDataOutcome::Unreadable);
    // The trace log holds the lines written for a forged stroke record and for a file of undefined
    // type.
    EXPECT_TRUE(traces.contains("Stroke data is Forged!!!"));
    EXPECT_TRUE(traces.contains("Undefined fileType"));
}

TEST_F(Import, CountsTasksStartsTheSaveOnceAndCompletesAtTheEnd)
{
    const fs::path outside = folder.path() / "outside";
    fs::create_directory(outside);
    const fs::path target = copy("outside/target", {1});
    // The link points to a file in a subfolder, so removing the link must leave its target in
    // place.
    const fs::path link = folder.path() / "link";
    fs::create_symlink(target, link);
    std::vector<fs::path> copies;
    for (const char* name : {"a", "b", "c"})
        copies.push_back(copy(name, PenDataWriter(noteA).kindByte(0x52).strokeFile(threeStrokes)));
    session->offlineDataURLArrayForCancelTransfer = copies;
    // A path with nothing behind it and the link also go on the cancel list. This checks that a
    // failed removal is traced and that a link is removed as a link.
    session->offlineDataURLArrayForCancelTransfer.push_back(folder.path() / "missing");
    session->offlineDataURLArrayForCancelTransfer.push_back(link);
    // One converted recording record is added, to check that the reset at completion keeps it.
    session->audioFileDataArray.push_back({"1_2.m4a", "1", "2"});

    // With five tasks, the save step should start once partway through, and the completion should
    // come only at the fifth.
    session->taskTotalCount = 5;
    session->checkTransferFinished();  // a count of 0 only refreshes the count
    main.pump();
    EXPECT_EQ(display.count, "0 / 5");
    for (int file = 0; file < 4; ++file)
        finishTask();
    // After four of five tasks, the save step has started once, the completion has not run and the
    // copies are still there.
    EXPECT_EQ(display.count, "4 / 5");
    EXPECT_EQ(steps.saveStarts, 1);
    session->checkTransferFinished();  // the save step starts once only
    EXPECT_EQ(steps.saveStarts, 1);
    EXPECT_EQ(steps.completions, 0);
    EXPECT_TRUE(fs::exists(copies[0]));

    finishTask();
    EXPECT_EQ(display.count, "5 / 5");
    EXPECT_EQ(steps.completions, 1);
    for (const fs::path& path : copies)
        EXPECT_FALSE(fs::exists(path)) << path;
    // symlink_status checks the link itself, because exists on the link would follow it to the
    // target, which is still present.
    EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
    EXPECT_TRUE(fs::exists(target));
    // Removing the missing path fails and is traced, and the run still goes on to empty the list.
    EXPECT_TRUE(traces.contains("removePenOfflineDataFileAtAppSandBox remove error: "));
    EXPECT_TRUE(session->offlineDataURLArrayForCancelTransfer.empty());
    // The reset keeps the counters and the converted recordings.
    EXPECT_EQ(session->fileFinishedCount, 5);
    EXPECT_EQ(session->audioFileDataArray.size(), 1u);
}

TEST_F(Import, ACancelFromAnyThreadStopsSaveCompletionAndDeletions)
{
    const fs::path copied = copy("a", {0x52});
    // The cancel list names a real file, so the check at the end shows that a cancel keeps it.
    session->offlineDataURLArrayForCancelTransfer = {copied};
    session->taskTotalCount = 2;
    // cancel runs on another thread and is joined before any task finishes, so the session must
    // see a cancel made from there.
    std::thread([this] { session->cancel(); }).join();
    finishTask();
    EXPECT_EQ(steps.saveStarts, 0);
    // Even with the pen data transfer marked finished, a cancelled session brings no completion,
    // while the count display goes on updating.
    session->isTavoDataTransferFinished = true;
    finishTask();
    EXPECT_EQ(display.count, "2 / 2");
    EXPECT_EQ(steps.completions, 0);
    EXPECT_TRUE(fs::exists(copied));
}

TEST_F(Import, ACancelBeforeTheCompletionViewRunsKeepsTheDevice)
{
    session->taskTotalCount = 1;
    session->isTavoDataTransferFinished = true;
    ++session->fileFinishedCount;
    // checkTransferFinished queues the completion. The cancel comes before main.pump() runs it, so
    // the queued completion finds the session cancelled.
    session->checkTransferFinished();
    session->cancel();
    main.pump();
    EXPECT_EQ(steps.completions, 0);
}

TEST_F(Import, DisplaysShowTheValuesCurrentWhenTheyRun)
{
    // The progress update is queued while the value is 7. Changing it to 42 before the pump shows
    // that the queued display reads the value when it runs.
    session->dataTransferProgress = 7;
    session->updateProgressView();
    session->setStatusText("Tavo_transcribing_PenData");
    session->dataTransferProgress = 42;
    main.pump();
    EXPECT_EQ(display.progress, "42 %");
    EXPECT_EQ(display.percent, 42);
    EXPECT_EQ(display.status, "Tavo_transcribing_PenData");

    // A display queued by a session that has gone shows nothing.
    session->updateTransferCountText();
    // Dropping the only shared_ptr before the pump destroys the session while its count update is
    // still queued.
    session.reset();
    main.pump();
    EXPECT_EQ(display.count, "");
}

TEST_F(Import, DeletionsRemoveFilesAndLinksNeverFolders)
{
    // Removing a folder through the audio deletion fails, is traced and leaves the folder in
    // place.
    const fs::path sub = folder.path() / "sub";
    fs::create_directory(sub);
    session->removeAudioDataFileAtAppSandBox(sub);
    EXPECT_TRUE(fs::is_directory(sub));
    EXPECT_TRUE(traces.contains("removeAudioDataFileAtAppSandBox remove error: "));
    const fs::path audio = copy("1_2.m4a", {1});
    session->removeAudioDataFileAtAppSandBox(audio);
    EXPECT_FALSE(fs::exists(audio));
    EXPECT_TRUE(traces.contains("remove audioFile URL: " + audio.string()));
}

TEST_F(Import, TheProcessingFlagIsSeenFromOtherThreadsAndClearedWithTheSession)
{
    session->setTavoDataProcessing(true);
    bool seen = false;
    // The other thread reads the shared atomic that the session was created with.
    std::thread([&] { seen = processing.load(); }).join();
    EXPECT_TRUE(seen);
    // Destroying the session clears the flag it had set.
    session.reset();
    EXPECT_FALSE(processing);
}
