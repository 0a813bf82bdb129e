/*
 * Drives the data-transfer import sheet end to end. It builds a device volume of pen-data stroke
 * and dot files and WAV recordings, then opens the sheet with an exporter and a stroke writer.
 * Each test checks the stored strokes and their audio links, the m4a files in the recordings
 * folder, what stays on the device, the warning label, alerts and the sheet's response.
 * ScriptedWriter wraps the database writer so that one call can be refused or held. A held call
 * lets a cancel, or a question about one, land while the save is under way.
 */
#include "SheetFixture.h"
#include "ScriptedExporter.h"

#include "bridge/LinkCommands.h"
#include "gallery/LanguageScope.h"
#include "recorder/device/NumberText.h"
#include "recorder/device/RecordingNames.h"
#include "recorder/media/M4aExporter.h"
#include "platform/ExclusiveTempFile.h"
#include "platform/MainQueue.h"
#include "platform/SerialQueue.h"
#include "shell/Localization.h"
#include "sync/AudioFileLists.h"
#include "sync/core/RecordingFileName.h"

#include <QLabel>
#include <QPushButton>

#include <condition_variable>
#include <mutex>
#include <set>

namespace fs = std::filesystem;
using namespace quorvel;
using namespace quorvel::recorder;
using namespace quorvel::recorder::test;
using quorvel::bridge::OmbrithJson::AudioCMD;
using quorvel::shell::SheetResponse;
using State = ImportSheetFlow::State;

namespace {

// The two headers differ only in their note number, so their strokes belong to two notes of the
// same owner, section and pen.
const PenDataHeader noteA{.section = 3, .owner = {27, 0, 0}, .note = 7, .mac = {1, 2, 3, 4, 5, 6}};
const PenDataHeader noteB{.section = 3, .owner = {27, 0, 0}, .note = 8, .mac = {1, 2, 3, 4, 5, 6}};

// The start that a recording's name carries, as a number on the stroke time scale: a stroke at
// start + 1500 links with play time "1500".
std::int64_t startOf(const char* wavName)
{
    return static_cast<std::int64_t>(numberOf(recordingStartTime(wavName)));
}

// Each dot gets its own x (10, 11, …), so dots from different offsets in a dot file differ.
std::vector<DotRecordFields> dots(int count)
{
    std::vector<DotRecordFields> fields(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        fields[static_cast<std::size_t>(i)].xWhole = static_cast<std::uint16_t>(10 + i);
    return fields;
}

// A writer that refuses one batch, or holds at one until released; the rest go to the database.
class ScriptedWriter final : public StrokeWriter {
public:
    // Calls are counted from 0 under the lock. The call at holdAt marks itself holding and blocks
    // until release. The lock is dropped before the database write, so holding() and release()
    // never wait on it. When holdAt and failAt are the same call, it is held first and then
    // refused.
    store::NewStrokesResult addStrokesToDB(const std::string& account, std::vector<store::StrokeEntry> entries,
                                           bool last) override
    {
        std::unique_lock lock(mutex_);
        const int index = calls_++;
        if (index == holdAt) {
            holding_ = true;
            // The predicate makes the wait return at once if release came first, and keeps it
            // waiting through spurious wakeups.
            changed_.wait(lock, [&] { return released_; });
        }
        lock.unlock();
        // The refused call returns an empty result and stores nothing.
        if (index == failAt)
            return {};
        return database_.addStrokesToDB(account, std::move(entries), last);
    }
    std::optional<std::size_t> countHeldStrokes(const std::string& account,
                                                std::span<const store::StrokeEntry> entries) override
    {
        // Counting goes straight to the database, so strokes stored earlier are found as held even
        // when writes are refused.
        return database_.countHeldStrokes(account, entries);
    }
    bool holding()
    {
        std::lock_guard lock(mutex_);
        return holding_;
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        released_ = true;
        changed_.notify_all();
    }
    // -1 never matches, since call indexes start at 0.
    int failAt = -1;
    int holdAt = -1;

private:
    DatabaseStrokeWriter database_;
    std::mutex mutex_;
    std::condition_variable changed_;
    int calls_ = 0;
    bool holding_ = false;
    bool released_ = false;
};

class DataTransferSheet : public SheetFixture {
protected:
    // Two notes, three strokes of four dots, their files in two subfolders under one shared name.
    // Stroke A1 falls in the single recording, B1 in the joined session, A2 outside both.
    void device()
    {
        // Stroke A1 falls 1.5 s into the 2 s single recording. A2 falls 60 s before it, so it
        // links to nothing. B1 falls 1.2 s into the joined session of two 1 s members.
        const std::int64_t single = startOf("210419-153045-123.wav");
        const std::int64_t joined = startOf("210419-160000-000.wav");
        const std::vector<StrokeRecordFields> a{{.downTime = single + 1500, .writingTime = 300, .dotCount = 4},
                                                {.downTime = single - 60000,
                                                 .writingTime = 200,
                                                 .dotOffset = dotByteOffset(4),
                                                 .dotCount = 4}};
        const std::vector<StrokeRecordFields> b{{.downTime = joined + 1200, .writingTime = 100, .dotCount = 4}};
        put(volume() / "PEN_DATA/1/note.stk", PenDataWriter(noteA).strokeFile(a));
        put(volume() / "PEN_DATA/1/note.dot", PenDataWriter(noteA).dotFile(dots(8)));
        put(volume() / "PEN_DATA/2/note.stk", PenDataWriter(noteB).strokeFile(b));
        put(volume() / "PEN_DATA/2/note.dot", PenDataWriter(noteB).dotFile(dots(4)));
        wav("210419-153045-123.wav", 2);
        // The joined session's members share code 9. The first has flag 0xFF and sequence 0, the
        // next flag 0x00 and sequence 1.
        wav("210419-160000-000.wav", 1, 0xFF, 0, 9);
        wav("210419-160001-000.wav", 1, 0x00, 1, 9);
    }

    // Buttons are found by object name. A missing name gives null.
    QPushButton* button(const char* name) const { return sheet->findChild<QPushButton*>(name); }

    M4aExporter exporter;
    ScriptedExporter scripted;
};

} // namespace

TEST_F(DataTransferSheet, ImportsLinksStoresAndWipesTheDevice)
{
    device();
    open(exporter, databaseWriter);
    EXPECT_TRUE(processing);
    ASSERT_TRUE(settle());
    ASSERT_EQ(sheet->state(), State::Complete);

    const auto stored = strokes();
    ASSERT_EQ(stored.size(), 3u);
    std::map<std::string, std::optional<AudioCMD>> links;
    for (const auto& stroke : stored) {
        EXPECT_EQ(stroke.account, "a@example.com");
        EXPECT_EQ(stroke.penTipColor, store::kStrokeColorOpaqueBlack);
        EXPECT_FALSE(stroke.isSynchronized);
        EXPECT_EQ(stroke.dotInfo.size(), 4u);
        EXPECT_NE(stroke.dotContainerRectStr, "{{0, 0}, {1, 1}}");  // the rectangle of no dots
        // Links are keyed by each stroke's start text. An empty ombrithJsonStr means the stroke
        // carries no audio link.
        links[stroke.startTimeMilliSec] =
            stroke.ombrithJsonStr.empty() ? std::nullopt : AudioCMD::decode(stroke.ombrithJsonStr);
    }
    const auto single = links.at(decimalText(startOf("210419-153045-123.wav") + 1500));
    ASSERT_TRUE(single);
    // The play time is the stroke's offset from the recording's start: 1500 after the single one.
    EXPECT_EQ(single->playTimeMs, "1500");
    EXPECT_EQ(startTextOfName(single->fileName), decimalText(startOf("210419-153045-123.wav")));
    const auto joined = links.at(decimalText(startOf("210419-160000-000.wav") + 1200));
    ASSERT_TRUE(joined);
    // A stroke in the second member's span would still be timed from the session's first member:
    // here 1200 after it.
    EXPECT_EQ(joined->playTimeMs, "1200");
    EXPECT_EQ(links.at(decimalText(startOf("210419-153045-123.wav") - 60000)), std::nullopt);

    // Two m4a files: the single recording and the joined session; no member or staging file.
    const auto folder = tree(recordings());
    ASSERT_EQ(folder.size(), 2u);
    for (const auto& [name, bytes] : folder)
        EXPECT_TRUE(name.ends_with(".m4a") && !bytes.empty()) << name;
    // Every imported file left the device.
    EXPECT_TRUE(tree(volume()).empty());

    button("confirmButton")->click();
    EXPECT_EQ(response, SheetResponse::OK);
    EXPECT_FALSE(processing);
    ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return !sheet; }));
    // Once the sheet is gone, the staging copies in the cache are gone too.
    EXPECT_TRUE(fs::is_empty(cache()));
}

TEST_F(DataTransferSheet, AFailureBeforeTheSaveLeavesTheDeviceAsItWas)
{
    const auto checksum = [this] {
        // The checksum case spoils one record of note B's dot file, and the other case adds an
        // empty recording. Both must fail before any stroke is saved.
        put(volume() / "PEN_DATA/2/note.dot", PenDataWriter(noteB).badRecordChecksum(1).dotFile(dots(4)));
    };
    const auto emptyWav = [this] { store::test::writeFile(volume() / "REC/210419-170000-000.wav", ""); };
    const struct {
        const char* why;
        std::function<void()> spoil;
        const char* alert;
    } cases[] = {
        {"checksum", checksum, "Tavo_dataTransferError_checksum"},
        {"empty recording", emptyWav, "Tavo_dataTransferError_requestRetry"},
    };
    // For each failure: the sheet ends with Cancel and its alert, the device is byte for byte as
    // before, and the user's file in the recordings folder is untouched. The cache is empty and no
    // stroke is stored.
    for (const auto& variant : cases) {
        device();
        variant.spoil();
        store::test::writeFile(recordings() / "note.stk", "the user's own");  // named as a device file
        const auto before = tree(volume());
        response.reset();
        *alerts = fakes::ScriptedAlerts();
        open(exporter, databaseWriter);
        ASSERT_TRUE(settle()) << variant.why;
        EXPECT_EQ(response, SheetResponse::Cancel) << variant.why;
        ASSERT_FALSE(alerts->messages().isEmpty()) << variant.why;
        // Only the first 12 characters of the alert are compared, since an alert text may carry a
        // filled-in part, as the retry alert's code does.
        EXPECT_TRUE(alerts->messages().front().startsWith(shell::localized(variant.alert).left(12))) << variant.why;
        EXPECT_FALSE(processing) << variant.why;
        ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return !sheet; }));
        EXPECT_EQ(tree(volume()), before) << variant.why;
        EXPECT_EQ(tree(recordings()), (std::map<std::string, std::string>{{"note.stk", "the user's own"}}))
            << variant.why;
        EXPECT_TRUE(fs::is_empty(cache())) << variant.why;
        EXPECT_TRUE(strokes().empty()) << variant.why;
    }
}

TEST_F(DataTransferSheet, AFailedWriteKeepsTheDeviceAndSaysSo)
{
    device();
    const auto before = tree(volume());
    ScriptedWriter writer;
    // The second write is refused: two of the three strokes are stored, the device is kept, and
    // the warning says so. The sheet still completes and confirms with OK.
    writer.failAt = 1;
    open(exporter, writer);
    ASSERT_TRUE(settle());
    EXPECT_EQ(sheet->state(), State::Complete);
    EXPECT_EQ(strokes().size(), 2u);
    EXPECT_EQ(tree(volume()), before);
    EXPECT_TRUE(sheet->findChild<QLabel*>("warningLabel")->text().contains(shell::localized("Tavo_dataTransfer_deviceKept")));
    button("confirmButton")->click();
    EXPECT_EQ(response, SheetResponse::OK);
}

TEST_F(DataTransferSheet, ACancelWhileSavingKeepsStoredStrokesAndDeletesTheRecordings)
{
    device();
    const auto before = tree(volume());
    ScriptedWriter writer;
    // Holding the second write lets the cancel come while saving. answerNext(true) confirms the
    // cancel question. After release the held write still finishes, so all three strokes stay
    // stored. The recordings made for them are deleted and the device is not touched.
    writer.holdAt = 1;
    open(exporter, writer);
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return writer.holding(); }));
    EXPECT_EQ(sheet->state(), State::Saving);
    alerts->answerNext(true);
    button("cancelButton")->click();
    EXPECT_EQ(response, SheetResponse::Cancel);
    EXPECT_FALSE(processing);
    writer.release();
    ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return !sheet; }));
    EXPECT_EQ(strokes().size(), 3u);  // the first note, and the one in hand
    EXPECT_TRUE(tree(recordings()).empty());
    EXPECT_EQ(tree(volume()), before);
}

TEST_F(DataTransferSheet, TheCompletionWaitsForTheAnswerToCancel)
{
    const auto stagedCopiesGone = [this] {
        for (const auto& entry : fs::recursive_directory_iterator(cache()))
            if (entry.is_regular_file())
                return false;
        return true;
    };
    // Held choices keep the cancel question open until answerHeld gives the answer. The loop tries
    // both answers.
    alerts->holdSheetChoices = true;
    for (const bool cancel : {true, false}) {
        device();
        const auto before = tree(volume());
        response.reset();
        ScriptedWriter writer;
        writer.holdAt = 0;
        open(exporter, writer);
        ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return writer.holding(); }));
        button("cancelButton")->click();
        writer.release();
        // The save step ends behind the question: its completion, queued with the copies gone, waits.
        ASSERT_TRUE(quorvel::test::processEventsUntil(stagedCopiesGone));
        bool drained = false;
        // A marker posted after the save step has finished runs only once everything queued before
        // it has run. Still Saving, with the device whole and no response, shows the completion
        // waits for the answer.
        platform::postToMain([&drained] { drained = true; });
        ASSERT_TRUE(quorvel::test::processEventsUntil([&drained] { return drained; }));
        EXPECT_EQ(sheet->state(), State::Saving) << cancel;
        EXPECT_EQ(tree(volume()), before) << cancel;
        EXPECT_FALSE(response) << cancel;

        // Yes ends with Cancel and never wipes the device. No lets the waiting completion go on to
        // Complete, which wipes the device, and the sheet confirms with OK.
        ASSERT_TRUE(alerts->answerHeld(cancel));
        if (cancel) {
            EXPECT_EQ(response, SheetResponse::Cancel);
            EXPECT_EQ(tree(volume()), before) << "never wiped";
        } else {
            ASSERT_TRUE(settle());
            EXPECT_EQ(sheet->state(), State::Complete);
            EXPECT_TRUE(tree(volume()).empty());
            button("confirmButton")->click();
            EXPECT_EQ(response, SheetResponse::OK);
        }
        ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return !sheet; }));
    }
}

TEST_F(DataTransferSheet, ImportingAKeptDeviceAgainAddsNothingAndSaysSo)
{
    const auto importOnce = [this] {
        device();
        response.reset();
        open(exporter, databaseWriter);
        EXPECT_TRUE(settle());
        EXPECT_EQ(sheet->state(), State::Complete);
        const QString warning = sheet->findChild<QLabel*>("warningLabel")->text();
        button("confirmButton")->click();
        EXPECT_TRUE(quorvel::test::processEventsUntil([this] { return !sheet; }));
        return warning;
    };
    // A first import of a fresh device shows no warning.
    EXPECT_EQ(importOnce(), QString());
    ASSERT_EQ(strokes().size(), 3u);
    // Uploaded meanwhile: the sending list is empty.
    bool marked = false;
    // Marks the last stored stroke as uploaded and waits for the store's queue to commit it before
    // the second import.
    store::changeStrokeSynchronizeStateToTrueInDB(strokes().back().dataNumber, [&](bool committed) { marked = committed; });
    store::realmDBQueue().waitUntilIdle();
    ASSERT_TRUE(marked);

    const QString second = importOnce();
    EXPECT_EQ(strokes().size(), 3u);
    EXPECT_EQ(store::getUnsynchronizedStrokes("a@example.com").count(), 0u);
    // The second import stores nothing new, reports all 3 strokes as already stored, and still
    // wipes the device, since every file's strokes are held.
    EXPECT_TRUE(second.contains(shell::localized("Tavo_dataTransfer_alreadyStored").arg(3))) << second.toStdString();
    EXPECT_TRUE(tree(volume()).empty()) << "everything is stored: the device is wiped";
}

TEST_F(DataTransferSheet, AStrokeFileLeftAloneByACutWipeGoesOnlyWhenItsStrokesAreStored)
{
    const quorvel::test::LanguageScope english("en");  // the counts are in the texts
    device();
    const auto first = tree(volume());
    open(exporter, databaseWriter);
    ASSERT_TRUE(settle());
    button("confirmButton")->click();
    ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return !sheet; }));
    ASSERT_EQ(strokes().size(), 3u);

    // The wipe was cut short after note A's dot file: its stroke file stays alone on the device.
    const std::int64_t single = startOf("210419-153045-123.wav");
    const std::vector<StrokeRecordFields> heldAndNew{{.downTime = single + 1500, .writingTime = 300, .dotCount = 4},
                                                      {.downTime = single + 9000, .dotCount = 4}};
    const auto withANewStroke = PenDataWriter(noteA).strokeFile(heldAndNew);
    const std::string newBytes(withANewStroke.begin(), withANewStroke.end());
    struct Case {
        const char* name;
        std::string strokeFile;
        bool wiped;
        QStringList warnings;
    };
    // With the first import's bytes, both strokes are held: 2 already stored, and the file goes.
    // With a new stroke whose dot file is already gone, 1 is skipped and 1 is already stored. The
    // file is kept and counted among the kept files.
    const Case cases[] = {
        {"all its strokes are stored", first.at("PEN_DATA/1/note.stk"), true,
         {shell::localized("Tavo_dataTransfer_alreadyStored").arg(2)}},
        {"one stroke is not", newBytes, false,
         {shell::localized("Tavo_dataTransfer_skipped").arg(1),
          shell::localized("Tavo_dataTransfer_alreadyStored").arg(1),
          shell::localized("Tavo_dataTransfer_filesKept").arg(1)}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store::test::writeFile(volume() / "PEN_DATA/1/note.stk", c.strokeFile);
        response.reset();
        open(exporter, databaseWriter);
        ASSERT_TRUE(settle());
        ASSERT_EQ(sheet->state(), State::Complete);
        EXPECT_EQ(sheet->findChild<QLabel*>("warningLabel")->text(), c.warnings.join('\n'));
        EXPECT_EQ(strokes().size(), 3u);
        const auto left = tree(volume());
        if (c.wiped)
            EXPECT_TRUE(left.empty());
        else
            EXPECT_EQ(left, (std::map<std::string, std::string>{
                                {"PEN_DATA", "/"}, {"PEN_DATA/1", "/"}, {"PEN_DATA/1/note.stk", c.strokeFile}}));
        button("confirmButton")->click();
        ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return !sheet; }));
    }
}

TEST_F(DataTransferSheet, AnImportStoppedOnceItsRecordingsAreWholeLeavesOneM4aEachAfterTheNext)
{
    const auto visibleM4aFiles = [this] {
        std::set<std::string> names;
        for (const auto& [name, bytes] : tree(recordings()))
            if (!name.starts_with("."))
                names.insert(name);
        return names;
    };
    const auto importAgain = [this] {
        response.reset();
        open(exporter, databaseWriter);
        EXPECT_TRUE(settle());
        EXPECT_EQ(sheet->state(), State::Complete);
        button("confirmButton")->click();
        EXPECT_TRUE(quorvel::test::processEventsUntil([this] { return !sheet; }));
    };

    // Stopped before the save step: the state a kill leaves is put back after the cancel's clean-up.
    device();
    ScriptedWriter writer;
    // Holding and refusing the first write stops the import once both m4a files are whole and
    // before any stroke is stored. Both files are copied out before the cancel removes them.
    writer.holdAt = 0;
    writer.failAt = 0;
    open(exporter, writer);
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return writer.holding(); }));
    const auto whole = tree(recordings());
    ASSERT_EQ(whole.size(), 2u);  // the single recording and the joined session
    // The map is sorted and holds two entries, so its first and last give the two names.
    const std::set<std::string> wholeNames{whole.begin()->first, whole.rbegin()->first};
    alerts->answerNext(true);
    button("cancelButton")->click();
    writer.release();
    ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return !sheet; }));
    ASSERT_TRUE(strokes().empty());
    // The copied m4a files are written back, as a kill instead of a cancel would have left them.
    for (const auto& [name, bytes] : whole)
        store::test::writeFile(recordings() / name, bytes);
    // A kill during a conversion leaves its temporary, named as the exporter names it.
    int error = 0;
    // A temporary made as the exporter makes one next to the first m4a is closed, then filled with
    // junk. Its name is no recording file name.
    auto temporary = platform::ExclusiveTempFile::create(recordings() / whole.begin()->first, error);
    ASSERT_TRUE(temporary) << error;
    const fs::path cut = temporary->temporaryPath();
    temporary.reset();
    store::test::writeFile(cut, "half an m4a");
    EXPECT_FALSE(sync::isRecordingFileName(cut.filename().string()));

    importAgain();
    // The next import makes no new names: the same two m4a files, the temporary gone, the device
    // wiped, and every audio link naming one of the two.
    EXPECT_EQ(visibleM4aFiles(), wholeNames);
    EXPECT_EQ(tree(recordings()).size(), wholeNames.size());  // the temporary went too
    EXPECT_TRUE(tree(volume()).empty());
    ASSERT_EQ(strokes().size(), 3u);
    for (const auto& stroke : strokes()) {
        if (!stroke.ombrithJsonStr.empty()) {
            EXPECT_TRUE(wholeNames.contains(AudioCMD::decode(stroke.ombrithJsonStr)->fileName))
                << stroke.ombrithJsonStr;
        }
    }

    // Stopped after the pen-data wipe, with all of the recordings on the device, or with a session's
    // first member alone (the wipe takes it last).
    const std::vector<std::vector<std::string>> recordingsLeft{
        {"210419-153045-123.wav", "210419-160000-000.wav", "210419-160001-000.wav"},
        {"210419-153045-123.wav", "210419-160000-000.wav"}};
    for (const auto& left : recordingsLeft) {
        SCOPED_TRACE(left.size());
        for (const std::string& name : left) {
            const bool single = name == "210419-153045-123.wav";
            const bool first = name == "210419-160000-000.wav";
            // The parameters rebuild device()'s recordings: the single one 2 s with flag 0, and
            // the session's first member (flag 0xFF, sequence 0) and second (flag 0x00, sequence
            // 1) of 1 s with code 9.
            wav(name, single ? 2 : 1, single ? 0 : first ? 0xFF : 0x00, single || first ? 0 : 1, single ? 0 : 9);
        }
        importAgain();
        EXPECT_EQ(visibleM4aFiles(), wholeNames);
        EXPECT_TRUE(tree(volume()).empty());
        EXPECT_EQ(strokes().size(), 3u);
    }

    // The synchronisation uploads one m4a for each recording, and never the temporary.
    const std::vector<std::string> uploads = sync::getNotUploadedFileFromLocal({}, *defaults);
    // Only the two whole m4a files are listed for upload, each once.
    EXPECT_EQ(std::set<std::string>(uploads.begin(), uploads.end()), wholeNames);
    EXPECT_EQ(uploads.size(), 2u);
}

TEST_F(DataTransferSheet, AnImportStoppedDuringAConversionLeavesNoTemporaryAfterTheNext)
{
    // As a kill during the session's join leaves it: the single recording whole, the join's temporary
    // cut, an empty one from a kill just after it was made, and the device untouched.
    device();
    fs::create_directories(recordings());
    // The single recording is exported ahead of the import under the name the import would give
    // it, so the import finds it already made.
    const std::string single = m4aFileName(decimalText(startOf("210419-153045-123.wav")));
    ExportControl control;
    ASSERT_EQ(exporter.exportM4a({volume() / "REC" / "210419-153045-123.wav"}, recordings() / single, control).status,
              ExportResult::Status::completed);
    for (const char* cut : {"half an m4a", ""}) {
        int error = 0;
        // A junk temporary and an empty one are left under the joined session's name, as a kill
        // mid-join, or just after the temporary was made, would leave them.
        auto temporary = platform::ExclusiveTempFile::create(
            recordings() / m4aFileName(decimalText(startOf("210419-160000-000.wav"))), error);
        ASSERT_TRUE(temporary) << error;
        const fs::path path = temporary->temporaryPath();
        temporary.reset();
        store::test::writeFile(path, cut);
    }
    store::test::writeFile(recordings() / ".notes.tmp", "the user's");

    open(exporter, databaseWriter);
    ASSERT_TRUE(settle());
    ASSERT_EQ(sheet->state(), State::Complete);
    const auto folder = tree(recordings());
    std::vector<std::string> names;
    for (const auto& [name, bytes] : folder)
        names.push_back(name);
    // What stays, in sorted order: the user's dot-named file (a dot sorts before digits), the
    // single m4a as it was, and a new m4a for the session named by its start and "_". Both
    // temporaries are gone.
    ASSERT_EQ(names.size(), 3u) << testing::PrintToString(names);
    EXPECT_EQ(names[0], ".notes.tmp");
    EXPECT_EQ(names[1], single);
    EXPECT_TRUE(names[2].starts_with(decimalText(startOf("210419-160000-000.wav")) + "_")) << names[2];
    EXPECT_TRUE(tree(volume()).empty());
}

TEST_F(DataTransferSheet, APlainWavBesideTheRecordingsBecomesAnM4aOfItsOwnAtEveryImport)
{
    // The plain WAV has no start in its name, so its m4a is named "0_…".
    const auto plainWav = [this](double seconds) {
        fakes::DeviceWavWriter writer;
        writer.plain = true;
        writer.seconds = seconds;
        ASSERT_TRUE(writer.write(volume() / "REC" / "lecture.wav"));
    };
    const auto importAll = [this] {
        open(exporter, databaseWriter);
        ASSERT_TRUE(settle());
        ASSERT_EQ(sheet->state(), State::Complete);
        button("confirmButton")->click();
        ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return !sheet; }));
        response.reset();
    };
    // The WAV names no start: its m4a is "0_…", whatever "0_…" the folder holds from before.
    const auto wavCopies = [this] {
        std::vector<double> seconds;
        for (const auto& [name, bytes] : tree(recordings()))
            if (name.starts_with("0_"))
                seconds.push_back(*exporter.probeDuration({recordings() / name}).seconds);
        std::sort(seconds.begin(), seconds.end());
        return seconds;
    };

    device();
    plainWav(1);
    importAll();
    EXPECT_TRUE(tree(volume()).empty());
    // 3 files: the single recording, the joined session, and the plain WAV's m4a of about 1 s.
    EXPECT_EQ(tree(recordings()).size(), 3u);
    ASSERT_EQ(wavCopies().size(), 1u);
    EXPECT_NEAR(wavCopies()[0], 1, 0.1);

    wav("210419-170000-000.wav", 1);
    plainWav(2);
    importAll();
    EXPECT_TRUE(tree(volume()).empty());
    // 5 files: the second import adds one m4a for the new recording and a second "0_…" m4a of
    // about 2 s. The first is kept, not replaced.
    EXPECT_EQ(tree(recordings()).size(), 5u);
    const std::vector<double> copies = wavCopies();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_NEAR(copies[0], 1, 0.1);
    EXPECT_NEAR(copies[1], 2, 0.1);
}

TEST_F(DataTransferSheet, ARecordingLongerThanItsHeaderBecomesAnM4aOfAllOfItsAudio)
{
    // A recorder that lost power between two header updates: 4 s of audio under a header naming 1 s.
    fakes::DeviceWavWriter writer;
    // The header says 1 s while 4 s of audio follow. The m4a must hold all 4 s, to within 0.01 s.
    writer.seconds = 4;
    writer.headerSeconds = 1;
    fs::create_directories(volume() / "REC");
    ASSERT_TRUE(writer.write(volume() / "REC" / "210419-170000-000.wav"));
    open(exporter, databaseWriter);
    ASSERT_TRUE(settle());
    ASSERT_EQ(sheet->state(), State::Complete);

    EXPECT_TRUE(tree(volume()).empty());
    const auto folder = tree(recordings());
    ASSERT_EQ(folder.size(), 1u);
    const std::string name = folder.begin()->first;
    EXPECT_TRUE(name.starts_with(decimalText(startOf("210419-170000-000.wav")) + "_")) << name;
    const auto seconds = exporter.probeDuration({recordings() / name}).seconds;
    ASSERT_TRUE(seconds);
    EXPECT_NEAR(*seconds, 4, 0.01);
}

TEST_F(DataTransferSheet, PenDataFilesThatStoredNothingStayOnTheDeviceAndAreCounted)
{
    device();
    // A dot file with no stroke file and a stroke file with no dot file store nothing. Both stay
    // on the device with their folders, while the other notes are stored and wiped.
    const PenDataHeader orphan{.section = 3, .owner = {27, 0, 0}, .note = 9, .mac = {1, 2, 3, 4, 5, 6}};
    const PenDataHeader lonely{.section = 3, .owner = {27, 0, 0}, .note = 10, .mac = {1, 2, 3, 4, 5, 6}};
    put(volume() / "PEN_DATA/3/orphan.dot", PenDataWriter(orphan).dotFile(dots(4)));
    const std::vector<StrokeRecordFields> lonelyStroke{{.downTime = startOf("210419-153045-123.wav"), .dotCount = 4}};
    put(volume() / "PEN_DATA/4/lonely.stk", PenDataWriter(lonely).strokeFile(lonelyStroke));
    const auto orphanBytes = tree(volume()).at("PEN_DATA/3/orphan.dot");
    const auto lonelyBytes = tree(volume()).at("PEN_DATA/4/lonely.stk");
    open(exporter, databaseWriter);
    ASSERT_TRUE(settle());
    ASSERT_EQ(sheet->state(), State::Complete);
    EXPECT_EQ(strokes().size(), 3u);
    EXPECT_EQ(tree(volume()), (std::map<std::string, std::string>{{"PEN_DATA", "/"},
                                                                   {"PEN_DATA/3", "/"},
                                                                   {"PEN_DATA/3/orphan.dot", orphanBytes},
                                                                   {"PEN_DATA/4", "/"},
                                                                   {"PEN_DATA/4/lonely.stk", lonelyBytes}}));
    const QString warning = sheet->findChild<QLabel*>("warningLabel")->text();
    // The warning counts 2 kept files and 1 skipped stroke (the lonely file's one stroke). It does
    // not say the whole device was kept.
    EXPECT_TRUE(warning.contains(shell::localized("Tavo_dataTransfer_filesKept").arg(2))) << warning.toStdString();
    EXPECT_TRUE(warning.contains(shell::localized("Tavo_dataTransfer_skipped").arg(1))) << warning.toStdString();
    EXPECT_FALSE(warning.contains(shell::localized("Tavo_dataTransfer_deviceKept")));
}

TEST_F(DataTransferSheet, AStagingFolderThatCannotBeLockedStopsTheImportWithItsAlert)
{
    device();
    const auto before = tree(volume());
    fs::remove_all(cache());
    // A file where the cache folder should be makes the staging folder fail with ENOTDIR. The
    // import stops with the retry alert, its "%@" filled with that error number, and nothing
    // changes.
    store::test::writeFile(cache(), "a file where the cache folder goes");
    open(exporter, databaseWriter);
    ASSERT_TRUE(settle());
    EXPECT_EQ(response, SheetResponse::Cancel);
    const QString retry = shell::localized("Tavo_dataTransferError_requestRetry");
    EXPECT_EQ(alerts->messages(), QStringList{QString(retry).replace("%@", QString::number(ENOTDIR))});
    EXPECT_FALSE(processing);
    ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return !sheet; }));
    EXPECT_EQ(tree(volume()), before);
    EXPECT_TRUE(tree(recordings()).empty());
    EXPECT_TRUE(strokes().empty());
}

TEST_F(DataTransferSheet, CancelAnsweredNoChangesNothing)
{
    device();
    open(exporter, databaseWriter);
    // Esc asks to cancel. The "no" answer gives no response and lets the import finish. Esc on a
    // completed sheet confirms with OK.
    alerts->answerNext(false);
    sheet->reject();  // Esc
    EXPECT_FALSE(response);
    ASSERT_TRUE(settle());
    EXPECT_EQ(sheet->state(), State::Complete);
    sheet->reject();  // once complete, Esc confirms
    EXPECT_EQ(response, SheetResponse::OK);
}

TEST_F(DataTransferSheet, OnlyImportedFilesLeaveTheDevice)
{
    device();
    // A hidden file, a WAV named in capitals and a symlink to a file outside the device are not
    // imported. They stay, the link's target survives, and no warning is shown.
    store::test::writeFile(volume() / "PEN_DATA/.hidden", "hidden");
    store::test::writeFile(volume() / "REC/NOTE.WAV", "RIFF, but in capitals");
    store::test::writeFile(dir.path() / "elsewhere.stk", "not the device's");
    fs::create_symlink(dir.path() / "elsewhere.stk", volume() / "PEN_DATA/link.stk");
    open(exporter, databaseWriter);
    ASSERT_TRUE(settle());
    EXPECT_EQ(tree(volume()), (std::map<std::string, std::string>{{"PEN_DATA", "/"},
                                                                   {"PEN_DATA/.hidden", "hidden"},
                                                                   {"PEN_DATA/link.stk", "not the device's"},
                                                                   {"REC", "/"},
                                                                   {"REC/NOTE.WAV", "RIFF, but in capitals"}}));
    EXPECT_TRUE(fs::exists(dir.path() / "elsewhere.stk"));
    EXPECT_TRUE(sheet->findChild<QLabel*>("warningLabel")->isHidden());
}

TEST_F(DataTransferSheet, AnExportFailureStallsTheSheetUntilCancelAndSparesItFromOtherSheetsEnding)
{
    device();
    scripted.seconds[volume() / "REC/210419-153045-123.wav"] = 2;
    // The one scripted export fails with EIO. The sheet stalls, still shown and still processing,
    // and stays that way until it is cancelled.
    scripted.results.push_back({ExportResult::Status::failed, {EIO, "disk"}});
    shell::Sheet* other = nullptr;
    open(scripted, databaseWriter);
    other = new shell::Sheet(presenter, QStringLiteral("passwordVC"));
    other->present();
    std::optional<shell::SheetResponse> otherEnd;
    QObject::connect(other, &shell::Sheet::ended, presenter, [&](shell::SheetResponse r) { otherEnd = r; });
    ASSERT_TRUE(quorvel::test::processEventsUntil([&] { return sheet->state() == State::Stalled && otherEnd; }));
    // Another sheet presented over the stalled one ends with Stop, while the stalled sheet stays
    // visible.
    EXPECT_EQ(otherEnd, SheetResponse::Stop);
    EXPECT_TRUE(processing);
    EXPECT_TRUE(sheet->isVisible());
    alerts->answerNext(true);
    button("cancelButton")->click();
    EXPECT_EQ(response, SheetResponse::Cancel);
    EXPECT_FALSE(processing);
}

TEST_F(DataTransferSheet, WithoutADeviceRecordTheSheetIdlesUntilCancel)
{
    // With no device record the sheet shows, stays Idle and keeps processing set until it is
    // cancelled.
    present({*defaults, notifications, processing, exporter, scheduler, databaseWriter, *alerts, cache(), {}},
            std::nullopt);
    ASSERT_TRUE(quorvel::test::processEventsUntil([this] { return sheet->isVisible(); }));
    EXPECT_EQ(sheet->state(), State::Idle);
    EXPECT_TRUE(processing);
    alerts->answerNext(true);
    button("cancelButton")->click();
    EXPECT_EQ(response, SheetResponse::Cancel);
    EXPECT_FALSE(processing);
}

TEST_F(DataTransferSheet, AnEmptyDeviceEndsWithOK)
{
    // A device with only an empty REC folder ends at once with OK and the empty-data alert.
    fs::create_directories(volume() / "REC");
    open(exporter, databaseWriter);
    ASSERT_TRUE(settle());
    EXPECT_EQ(response, SheetResponse::OK);
    EXPECT_EQ(alerts->messages(), QStringList{shell::localized("Dialog_Tavo_dataIsEmpty")});
    EXPECT_FALSE(processing);
}
