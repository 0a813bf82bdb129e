/*
 * Tests RecordingConversion against a ScriptedExporter whose reported durations and results, and
 * whether it holds an export until released, are set by each test. Each test writes tiny
 * recordings to the device folder, converts them and settles the run. It then checks which sources
 * were exported together, the records, the cancel list, the alerts and the hand-overs. Standalone
 * recordings are exported one at a time in listing order, and session members are joined into
 * sessions afterwards. Held m4a files already in the recordings folder can stand in for a
 * conversion when their length matches. Failures, short files and cancels are checked for what
 * they stop and what still runs.
 */
#include "ConversionFixture.h"
#include "ScriptedExporter.h"
#include "recorder/import/HeldRecordings.h"

#include <cerrno>

namespace fs = std::filesystem;
using namespace quorvel;
using namespace quorvel::recorder;
using namespace quorvel::recorder::test;
using namespace std::chrono_literals;
using Status = ExportResult::Status;

namespace {

class Conversion : public ConversionFixture {
protected:
    // A recording the scripted exporter knows to last `seconds`.
    fs::path known(const std::string& name, double seconds, std::uint8_t flag = 0, std::uint8_t sequence = 0,
                   std::uint16_t code = 0)
    {
        // The file itself lasts 0.01 s; the exporter's table gives the length that the conversion
        // sees.
        const fs::path path = recording(name, 0.01, flag, sequence, code);
        exporter->seconds[path] = seconds;
        return path;
    }

    // held lists m4a files already present that may stand in for a conversion; it is moved in
    // before start.
    std::unique_ptr<RecordingConversion> convert(const std::vector<fs::path>& files, HeldRecordings held = {})
    {
        // Sets one task more than there are recordings, so the recordings alone never bring the
        // finished count up to the total.
        session->taskTotalCount = static_cast<int>(files.size()) + 1;
        auto conversion = std::make_unique<RecordingConversion>(session, *exporter, alerts, scheduler);
        conversion->setHeldRecordings(std::move(held));
        for (const fs::path& file : files)
            conversion->addRecording(file);
        conversion->start();
        return conversion;
    }

    std::vector<std::vector<std::string>> exportedSources() const
    {
        std::vector<std::vector<std::string>> calls;
        // Builds one inner list per export call, holding the call's source file names in the order
        // given.
        for (const auto& call : exporter->calls()) {
            calls.emplace_back();
            for (const fs::path& source : call.sources)
                calls.back().push_back(source.filename().string());
        }
        return calls;
    }

    bool onCancelList(const std::string& name) const
    {
        const auto& list = session->audioFileURLArrayForCancelTransfer;
        return std::find(list.begin(), list.end(), recordings() / name) != list.end();
    }

    // A new import with a new exporter; the old conversion must be gone.
    void freshImport()
    {
        exporter = std::make_unique<ScriptedExporter>();
        session = ImportSession::create(processing, display, steps);
        // The new session writes into the same recordings folder as before.
        session->tavoPenDataDestinationURL = recordings();
    }

    std::unique_ptr<ScriptedExporter> exporter = std::make_unique<ScriptedExporter>();
};

using Sources = std::vector<std::vector<std::string>>;

} // namespace

TEST_F(Conversion, WithoutRecordingsHandsOverAtOnceAndExportsNothing)
{
    // With no recordings, the hand-over comes at once, with no export and no finished file.
    auto conversion = convert({});
    settle(*conversion);
    EXPECT_EQ(handOvers(), 1);
    EXPECT_TRUE(exporter->calls().empty());
    EXPECT_EQ(session->fileFinishedCount, 0);
}

TEST_F(Conversion, StandaloneRecordingsGoOneAfterAnotherThenTheSessionIsJoined)
{
    auto conversion = convert({known("210419-153045-123.wav", 1.5), known("210419-160000-000.wav", 0.8, 0xFF, 0, 9),
                               known("210419-160001-000.wav", 0.4, 0x00, 1, 9), known("210419-170000-000.wav", 2.0)});
    settle(*conversion);

    // The two standalone recordings export in listing order, and the session's two members are
    // then joined in a single call.
    EXPECT_EQ(exportedSources(), (Sources{{"210419-153045-123.wav"}, {"210419-170000-000.wav"},
                                          {"210419-160000-000.wav", "210419-160001-000.wav"}}));
    EXPECT_EQ(handOvers(), 1);
    EXPECT_EQ(session->fileFinishedCount, 4);
    EXPECT_EQ(steps.saveStarts, 1);
    EXPECT_TRUE(session->exportSessionArray.empty());
    EXPECT_TRUE(session->audioURLArrayForLoopAudioConverter.empty());
    EXPECT_TRUE(session->continiousAudioFileDict.empty());
    // Progress ends at 100, and no retry alert was raised.
    EXPECT_EQ(display.percent, 100);
    EXPECT_TRUE(alerts.retryCodes.empty());

    ASSERT_EQ(session->audioFileDataArray.size(), 3u);
    const TavoAudioData& first = session->audioFileDataArray[0];
    // 1618846245123 is the start read from 210419-153045-123, and the rest of the file name
    // follows the underscore.
    EXPECT_TRUE(first.fullFileName.starts_with("1618846245123_"));
    EXPECT_EQ(first.startTime1970Ms, "1618846245123");
    EXPECT_EQ(first.runningTimeMs, "1500");
    // The session starts at its earliest member and lasts the members' summed running times.
    const TavoAudioData& joined = session->audioFileDataArray[2];
    EXPECT_EQ(joined.startTime1970Ms, "1618848000000");
    // 0.8 + 0.4 s give 1200, and the start is that of 210419-160000-000.
    EXPECT_EQ(joined.runningTimeMs, "1200");
    EXPECT_TRUE(joined.fullFileName.starts_with("1618848000000_"));

    // Every file made is on the cancel list; the members' own names never were made.
    std::vector<std::string> made;
    for (const auto& data : session->audioFileDataArray) {
        made.push_back(data.fullFileName);
        EXPECT_TRUE(onCancelList(data.fullFileName)) << data.fullFileName;
    }
    // made is sorted to match the order of the folder listing, so the comparison shows that the
    // folder holds exactly these files.
    std::sort(made.begin(), made.end());
    EXPECT_EQ(m4aFiles(), made);
    // Three files give three entries, so nothing else was put on the cancel list.
    EXPECT_EQ(session->audioFileURLArrayForCancelTransfer.size(), 3u);
}

TEST_F(Conversion, WhatTheFolderHoldsWholeIsNotConvertedAgainButLinkedAndKeptByACancel)
{
    // A stopped import's m4a files of the single recording and the session; beside them what stands
    // for nothing: an empty file, a leftover temporary and a name of another form.
    store::test::writeFile(recordings() / "1618846245123_000000000001.m4a", "whole");
    store::test::writeFile(recordings() / "1618846245123_000000000000.m4a", "");
    store::test::writeFile(recordings() / "1618848000000_000000000002.m4a", "whole");
    store::test::writeFile(recordings() / ".1618851600000_000000000003.m4a.abcdefghij.tmp", "cut");
    store::test::writeFile(recordings() / "1618851600000_12345.m4a", "someone's");
    // These are the lengths the exporter reports for the held files: 1.5 s matches the single
    // recording, and 1.2 s matches the session's 0.8 + 0.4 s.
    exporter->seconds[recordings() / "1618846245123_000000000001.m4a"] = 1.5;
    exporter->seconds[recordings() / "1618848000000_000000000002.m4a"] = 1.2;
    const std::vector<fs::path> files{known("210419-153045-123.wav", 1.5),
                                      known("210419-160000-000.wav", 0.8, 0xFF, 0, 9),
                                      known("210419-160001-000.wav", 0.4, 0x00, 1, 9),
                                      known("210419-170000-000.wav", 2.0)};
    // The held table is read from the recordings folder before the conversion starts.
    auto conversion = convert(files, heldRecordingsByStart(recordings()));
    settle(*conversion);

    // Only 210419-170000-000 is converted; the single recording and the session take their held
    // files.
    EXPECT_EQ(exportedSources(), (Sources{{"210419-170000-000.wav"}}));
    EXPECT_EQ(session->fileFinishedCount, 4);
    EXPECT_EQ(steps.saveStarts, 1);
    EXPECT_TRUE(alerts.retryCodes.empty());
    ASSERT_EQ(session->audioFileDataArray.size(), 3u);
    EXPECT_EQ(session->audioFileDataArray[0].fullFileName, "1618846245123_000000000001.m4a");
    EXPECT_EQ(session->audioFileDataArray[0].runningTimeMs, "1500");
    EXPECT_EQ(session->audioFileDataArray[2].fullFileName, "1618848000000_000000000002.m4a");
    EXPECT_EQ(session->audioFileDataArray[2].runningTimeMs, "1200");
    // A cancel removes only what this import made.
    const std::string made = session->audioFileDataArray[1].fullFileName;
    // Its start 1618851600000 is that of 210419-170000-000. The leftover temporary and the name of
    // another form, both with that start, neither block it nor stand in for it.
    EXPECT_TRUE(made.starts_with("1618851600000_")) << made;
    EXPECT_EQ(session->audioFileURLArrayForCancelTransfer, std::vector<fs::path>{recordings() / made});
}

TEST_F(Conversion, AHeldM4aStandsInOnlyForTheRecordingItHoldsWhole)
{
    struct Recording {
        const char* name;
        double seconds;
        std::uint8_t flag = 0;
        std::uint8_t sequence = 0;
        std::uint16_t code = 0;
    };
    struct Held {
        const char* name;
        std::optional<double> seconds;  // none: it cannot be read
    };
    struct Case {
        const char* what;
        std::vector<Recording> device;
        std::vector<Held> held;
        const char* standIn;  // the held m4a that stands in, or none and the recording is converted
    };
    // A user's plain WAV reads as a session member under its data chunk's first bytes, with no start.
    const Recording wav{"lecture.wav", 1.0, 't', 'a', 0x4000};
    const Recording first{"210419-160000-000.wav", 0.8, 0xFF, 0, 9};
    const Recording second{"210419-160001-000.wav", 0.4, 0x00, 1, 9};
    const Recording single{"210419-153045-123.wav", 1.5};
    // To stand in, a held file needs a readable start and a length within a few ms of the
    // recording's: 1.505 and 1.496 s pass for 1.5 s, while 1.45 s fails. A longer file never
    // stands in for a single recording or a complete session. A session without its last member,
    // first alone at 0.8 s, takes a held 1.2 s file. Of two held files for one start, the whole
    // one is chosen.
    const std::vector<Case> cases{
        {"a session without a readable start", {wav}, {{"0_000000000001.m4a", 1.0}}, nullptr},
        {"a held session shorter than its members", {first, second}, {{"1618848000000_000000000001.m4a", 0.8}},
         nullptr},
        {"a held single recording shorter than it", {single}, {{"1618846245123_000000000001.m4a", 1.0}}, nullptr},
        {"a held single recording that cannot be read", {single}, {{"1618846245123_000000000001.m4a", {}}}, nullptr},
        {"a held whole single recording", {single}, {{"1618846245123_000000000001.m4a", 1.5}},
         "1618846245123_000000000001.m4a"},
        {"a held single recording 50 ms shorter than it", {single}, {{"1618846245123_000000000001.m4a", 1.45}},
         nullptr},
        {"a held single recording longer than it", {{single.name, 1.0}}, {{"1618846245123_000000000001.m4a", 3.0}},
         nullptr},
        {"a held complete session longer than it", {first, second}, {{"1618848000000_000000000001.m4a", 1.5}},
         nullptr},
        {"a held single recording a few ms longer", {single}, {{"1618846245123_000000000001.m4a", 1.505}},
         "1618846245123_000000000001.m4a"},
        {"a held single recording a few ms shorter", {single}, {{"1618846245123_000000000001.m4a", 1.496}},
         "1618846245123_000000000001.m4a"},
        {"a held session whose newest member was wiped", {first}, {{"1618848000000_000000000001.m4a", 1.2}},
         "1618848000000_000000000001.m4a"},
        {"the whole one of two held for one start", {first, second},
         {{"1618848000000_000000000001.m4a", 0.8}, {"1618848000000_000000000002.m4a", 1.2}},
         "1618848000000_000000000002.m4a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from empty folders and a fresh import, so the held files and exports of
        // one case cannot reach the next.
        fs::remove_all(device());
        fs::remove_all(recordings());
        fs::create_directories(device());
        fs::create_directories(recordings());
        freshImport();
        for (const Held& held : c.held) {
            store::test::writeFile(recordings() / held.name, "held");
            // A held file with no scripted length is one the exporter cannot read.
            if (held.seconds)
                exporter->seconds[recordings() / held.name] = *held.seconds;
        }
        std::vector<fs::path> files;
        for (const Recording& r : c.device)
            files.push_back(known(r.name, r.seconds, r.flag, r.sequence, r.code));
        auto conversion = convert(files, heldRecordingsByStart(recordings()));
        settle(*conversion);

        EXPECT_EQ(session->fileFinishedCount, static_cast<int>(files.size()));
        ASSERT_EQ(session->audioFileDataArray.size(), 1u);
        const std::string name = session->audioFileDataArray[0].fullFileName;
        if (c.standIn) {
            EXPECT_TRUE(exporter->calls().empty());
            EXPECT_EQ(name, c.standIn);
            EXPECT_TRUE(session->audioFileURLArrayForCancelTransfer.empty());
        } else {
            EXPECT_EQ(exporter->calls().size(), 1u);
            EXPECT_TRUE(onCancelList(name)) << name;
            EXPECT_TRUE(fs::exists(recordings() / name)) << name;
        }
        // A held m4a is never touched, whether it stands in or not.
        for (const Held& held : c.held) {
            EXPECT_EQ(store::test::contentsOf(recordings() / held.name), "held");
            EXPECT_FALSE(onCancelList(held.name)) << held.name;
        }
    }
}

TEST_F(Conversion, OneCodeUsedTwiceGivesTwoSessionsEarliestFirst)
{
    // A0 A1 B0 B1 under one code, filed in that order; B starts before A.
    auto conversion = convert({known("210419-120000-000.wav", 1, 0xFF, 0, 5), known("210419-120001-000.wav", 1, 0x00, 1, 5),
                               known("210419-110000-000.wav", 1, 0xFF, 0, 5), known("210419-110001-000.wav", 1, 0x00, 1, 5)});
    settle(*conversion);
    // Under the same code, the second sequence 0 starts a second session, and the sessions export
    // earliest start first.
    EXPECT_EQ(exportedSources(), (Sources{{"210419-110000-000.wav", "210419-110001-000.wav"},
                                          {"210419-120000-000.wav", "210419-120001-000.wav"}}));
    EXPECT_EQ(session->fileFinishedCount, 4);
    EXPECT_EQ(m4aFiles().size(), 2u);
}

TEST_F(Conversion, AMissingFileFailsUndefinedStopsTheRecordingsAndTheJoinsStillRun)
{
    // The missing file sits between a session member and a standalone recording.
    auto conversion = convert({known("210419-170000-000.wav", 1, 0xFF, 0, 3), device() / "210419-153045-123.wav",
                               known("210419-160000-000.wav", 1)});
    settle(*conversion);
    // The missing file raises one retry alert with code undefined, and the standalone recording
    // after it is never exported. The session is still joined and handed over, and only its one
    // member counts as finished.
    EXPECT_EQ(alerts.retryCodes, std::vector<std::string>{"undefined"});
    EXPECT_EQ(exportedSources(), (Sources{{"210419-170000-000.wav"}}));
    EXPECT_EQ(handOvers(), 1);
    EXPECT_EQ(session->fileFinishedCount, 1);
}

TEST_F(Conversion, AFailedExportAlertsItsCodeStopsTheRecordingsAndHandsOver)
{
    struct Case {
        int error;
        const char* code;
    };
    // The first export fails with each scripted errno: EIO alerts 250, 0 alerts 288 and ENOSPC
    // alerts undefined.
    for (const Case& c : {Case{EIO, "250"}, Case{0, "288"}, Case{ENOSPC, "undefined"}}) {
        // There is one scripted result, the failure, for the first export call.
        exporter->results = {{Status::failed, {c.error, "scripted"}}};
        auto conversion = convert({known("210419-170000-000.wav", 1, 0xFF, 0, 3), known("210419-153045-123.wav", 1),
                                   known("210419-160000-000.wav", 1)});
        settle(*conversion);
        EXPECT_EQ(alerts.retryCodes.back(), c.code);
        EXPECT_TRUE(session->exportSessionArray.empty());
        // The session join follows; the second standalone recording never does.
        EXPECT_EQ(exportedSources(), (Sources{{"210419-153045-123.wav"}, {"210419-170000-000.wav"}}));
        // The failed recording keeps its record; the joined session adds its own.
        EXPECT_EQ(session->audioFileDataArray.size(), 2u);
        // The conversion is destroyed before freshImport replaces the exporter that it was built
        // with.
        conversion.reset();
        freshImport();
    }
    // There is one hand-over per case.
    EXPECT_EQ(handOvers(), 3);
}

TEST_F(Conversion, AFailedJoinEndsTheChain)
{
    exporter->results = {{Status::failed, {EIO, "scripted"}}};
    // Two sessions, with codes 1 and 2, each have one member.
    auto conversion = convert({known("210419-110000-000.wav", 1, 0xFF, 0, 1), known("210419-120000-000.wav", 1, 0xFF, 0, 2)});
    settle(*conversion);
    EXPECT_EQ(alerts.retryCodes, std::vector<std::string>{"250"});
    EXPECT_EQ(exporter->calls().size(), 1u);
    // Both sessions stay in the dictionary and none counts as finished, because the second join
    // never starts.
    EXPECT_EQ(session->continiousAudioFileDict.size(), 2u);
    EXPECT_EQ(session->fileFinishedCount, 0);
}

TEST_F(Conversion, AnEmptyOrShortRecordingShowsTheSizeAlertAndNothingFollows)
{
    // Each size writes the first recording under its name, with two good recordings after it. At
    // size 60, byte 36 is changed before the cut.
    for (const std::size_t size : {std::size_t{0}, std::size_t{41}, std::size_t{60}}) {
        freshImport();
        auto bytes = fakes::DeviceWavWriter{}.header();
        if (size == 60)
            bytes[36] = 3;  // E = 3
        bytes.resize(size);
        store::test::writeFile(device() / "210419-153045-123.wav", {reinterpret_cast<char*>(bytes.data()), bytes.size()});
        auto conversion = convert({device() / "210419-153045-123.wav", known("210419-160000-000.wav", 1),
                                   known("210419-170000-000.wav", 1, 0xFF, 0, 3)});
        settle(*conversion);
    }
    // Each case gives one size alert, and in none of them is anything exported, recorded or handed
    // over.
    EXPECT_EQ(alerts.sizeAlerts, 3);
    EXPECT_TRUE(alerts.retryCodes.empty());
    EXPECT_TRUE(exporter->calls().empty());
    EXPECT_TRUE(session->audioFileDataArray.empty());
    EXPECT_EQ(handOvers(), 0);
}

TEST_F(Conversion, ProgressShowsWholePercentsUntilCompletionThenNoTick)
{
    // Exports wait until released, so progress can be stepped by hand.
    exporter->holdExports = true;
    auto conversion = convert({known("210419-153045-123.wav", 1)});
    pumpUntil([&] { return exporter->held() != nullptr; });
    ExportControl& control = *exporter->held();
    // The linking's record is there from the start of the export.
    ASSERT_EQ(session->audioFileDataArray.size(), 1u);
    EXPECT_EQ(session->audioFileDataArray[0].runningTimeMs, "1000");
    // Each 500 ms advance of the scheduler lets a tick read the progress: 0.5 shows 50, and both
    // 0.987 and 0.99 show 98.
    for (const auto& [progress, shown] : {std::pair{0.5f, 50}, {0.987f, 98}, {0.99f, 98}}) {
        control.setProgress(progress);
        scheduler.advance(500ms);
        main.pump();
        EXPECT_EQ(display.percent, shown) << progress;
    }
    exporter->release();
    settle(*conversion);
    EXPECT_EQ(display.percent, 100);
    EXPECT_EQ(display.progress, "100 %");
    // After completion, no tick is left scheduled.
    EXPECT_EQ(scheduler.pendingCount(), 0u);
}

TEST_F(Conversion, ACancelDuringAnExportOrAJoinIsSilentAndNothingFollows)
{
    // With duringJoin, two sessions are converted, so the first held export is a join. Otherwise a
    // standalone recording is held first, with one session after it.
    for (const bool duringJoin : {false, true}) {
        freshImport();
        exporter->holdExports = true;
        auto conversion = duringJoin
            ? convert({known("210419-110000-000.wav", 1, 0xFF, 0, 1), known("210419-120000-000.wav", 1, 0xFF, 0, 2)})
            : convert({known("210419-153045-123.wav", 1), known("210419-170000-000.wav", 1, 0xFF, 0, 3)});
        pumpUntil([&] { return exporter->held() != nullptr; });
        // As the import sheet cancels: the session, then every running export.
        session->cancel();
        for (const auto& running : session->exportSessionArray)
            running->cancel();
        // wake lets the held export return once both cancels are in.
        exporter->wake();
        settle(*conversion);
        // Only the held call was made, and no m4a file was left in the folder.
        EXPECT_EQ(exporter->calls().size(), 1u);
        EXPECT_TRUE(session->exportSessionArray.empty());
        EXPECT_TRUE(m4aFiles().empty());
    }
    EXPECT_TRUE(alerts.retryCodes.empty());
    EXPECT_EQ(handOvers(), 1);  // the join case handed over before its cancel; the export case never did
}

TEST_F(Conversion, NothingStartsOnceCancelledAndLateResultsAreDropped)
{
    auto conversion = convert({known("210419-153045-123.wav", 1)});
    // Cancelling right after start, before any pump, keeps every export from starting.
    session->cancel();
    settle(*conversion);
    EXPECT_TRUE(exporter->calls().empty());

    conversion.reset();
    freshImport();
    conversion = convert({known("210419-160000-000.wav", 1)});
    // The conversion runs until idle and is then destroyed before the main queue is pumped.
    // Whatever it queued finds it gone, and leaves no record and no finished count.
    conversion->waitUntilIdle();
    conversion.reset();
    main.pump();
    EXPECT_TRUE(session->audioFileDataArray.empty());
    EXPECT_EQ(session->fileFinishedCount, 0);
}
