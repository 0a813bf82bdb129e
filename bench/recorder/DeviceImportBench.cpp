// A whole device import without the sheet: listing, staging and reading 100 notes (2,000 strokes,
// 200,000 dots), an hour of recordings through an exporter that costs nothing, linking and storing
// every stroke in a temp database. Goals: at most 0.5 s per 10,000 strokes outside the exporter
// (secondsPer10kStrokes), and no main-thread turn longer than 50 ms (a 10 ms heartbeat would then never
// be late by more).
#include "recorder/ImportFakes.h"
#include "recorder/RecordingConversion.h"
#include "recorder/ScriptedExporter.h"
#include "recorder/device/PenDataWriter.h"
#include "recorder/import/ImportRun.h"
#include "recorder/import/SaveStep.h"

#include "fakes/DeviceWavWriter.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"
#include "store/QuorvelDatabase.h"
#include "store/db/DefaultDatabase.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

namespace fs = std::filesystem;
using namespace quorvel;
using namespace quorvel::recorder;

namespace {

// 100 notes of 20 strokes of 100 dots make 2,000 strokes and 200,000 dots.
constexpr int kNotes = 100;
constexpr int kStrokesPerNote = 20;
constexpr std::uint16_t kDotsPerStroke = 100;
constexpr int kRecordings = 60;  // a minute each

// Makes the parent folders first, then writes the bytes in binary mode, replacing any file already
// at the path.
void write(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// The save step, started as the sheet would start it.
class BenchSteps final : public ImportSteps {
public:
    // Must point at the live SaveStep before the import reaches its offline synchronization, which
    // calls through it.
    SaveStep* save = nullptr;
    bool complete = false;
    std::chrono::steady_clock::time_point saveStart, end;
    void offlineStorkeAndDotDataSynchronization() override
    {
        saveStart = std::chrono::steady_clock::now();
        save->offlineStorkeAndDotDataSynchronization();
    }
    // Setting complete ends the pump loop in BM_DeviceImport.
    void showTransferComplete() override
    {
        end = std::chrono::steady_clock::now();
        complete = true;
    }
};

// Nothing goes wrong in this import; an alert would stop it.
class NoAlerts final : public RecordingAlerts, public ImportRunAlerts {
public:
    // Each alert aborts the whole process, so a failed import can never show up as a fast result.
    void showRequestRetryAlert(const std::string&) override { std::abort(); }
    void showAudioFileSizeErrorAlert() override { std::abort(); }
    void showDataIsEmptyAlert() override { std::abort(); }
    void showStagingFailedAlert(int) override { std::abort(); }
};

void BM_DeviceImport(benchmark::State& state)
{
    // The defaults are shared by both iterations; the database file is new each time.
    const auto defaults = std::make_shared<platform::InMemoryUserDefaults>();
    double longestTurnMs = 0;
    double saveMs = 0;
    double importMs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // mkdtemp replaces the XXXXXX in this array, so it must be writable and is rebuilt on each
        // iteration to give a fresh folder.
        char pattern[] = "/tmp/quorvel-import-bench-XXXXXX";
        const fs::path root = ::mkdtemp(pattern);
        const fs::path volume = root / "KTR-M700";
        store::configureDatabase(root / "default.realm", defaults);
        test::ScriptedExporter exporter;
        const std::int64_t start = 1618846245000;
        for (int note = 0; note < kNotes; ++note) {
            const PenDataHeader header{.section = 3, .owner = {27, 0, 0}, .note = static_cast<std::uint32_t>(note),
                                       .mac = {1, 2, 3, 4, 5, 6}};
            std::vector<StrokeRecordFields> strokes;
            for (std::uint32_t k = 0; k < kStrokesPerNote; ++k)
                strokes.push_back({.downTime = start + (note * kStrokesPerNote + k) * 1700, .writingTime = 900,
                                   .dotOffset = dotByteOffset(k * kDotsPerStroke), .dotCount = kDotsPerStroke});
            std::vector<DotRecordFields> dots(kStrokesPerNote * kDotsPerStroke);
            for (std::size_t d = 0; d < dots.size(); ++d)
                dots[d] = {.timeDelta = 5, .xWhole = static_cast<std::uint16_t>(d % 600), .yWhole = 300};
            const fs::path folder = volume / "PEN_DATA" / std::to_string(note);
            write(folder / "note.stk", PenDataWriter(header).strokeFile(strokes));
            write(folder / "note.dot", PenDataWriter(header).dotFile(dots));
        }
        for (int minute = 0; minute < kRecordings; ++minute) {
            char name[32];
            // With fewer than 61 recordings the hour field stays at 30, and the last field counts
            // 00 to 59. For example, minute 7 gives "210419-153007-000.wav".
            std::snprintf(name, sizeof name, "210419-15%02d%02d-000.wav", 30 + minute / 60, minute % 60);
            fakes::DeviceWavWriter wav;
            wav.seconds = 0.01;  // the exporter is not measured: its duration is scripted
            wav.write(volume / "REC" / name);
            // Each file holds only 0.01 s of audio, but the scripted exporter reports 60 s for it,
            // which makes the hour of recordings without real conversion work.
            exporter.seconds[volume / "REC" / name] = 60;
        }
        fs::create_directories(root / "TavoData");
        // Making the files and folders is left out of the measured time.
        state.ResumeTiming();

        const auto importStart = std::chrono::steady_clock::now();
        // Main-queue tasks run only when the loop below pumps them, so each pump is one
        // main-thread turn that can be timed.
        platform::ManualMainQueue main;
        platform::ManualScheduler scheduler;
        std::atomic<bool> processing{true};
        test::RecordingDisplay display;
        BenchSteps steps;
        DatabaseStrokeWriter writer;
        NoAlerts alerts;
        platform::NotificationCenter notifications;
        {
            auto session = ImportSession::create(processing, display, steps);
            session->tavoPenDataDestinationURL = root / "TavoData";
            RecordingConversion conversion(session, exporter, alerts, scheduler);
            SaveStep save(session, writer, "a@example.com");
            steps.save = &save;
            auto run = ImportRun::create(session, conversion, alerts, root / "cache", notifications);
            // Starts the import. From here on it moves forward only through tasks that the loop
            // below pumps and through the scheduler.
            run->copyAndParseDirectoryItem(volume);
            while (!steps.complete) {
                const auto turn = std::chrono::steady_clock::now();
                // pump returns how many tasks it ran. When it runs none, the loop sleeps 200 µs,
                // and that sleep is counted in the turn, so an idle turn is about 0.2 ms.
                if (main.pump() == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));  // an idle main thread
                longestTurnMs = std::max(
                    longestTurnMs,
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - turn).count());
            }
        }
        state.PauseTiming();
        // The save step is timed from the call that starts synchronization to
        // showTransferComplete.
        saveMs += std::chrono::duration<double, std::milli>(steps.end - steps.saveStart).count();
        importMs += std::chrono::duration<double, std::milli>(steps.end - importStart).count();
        // The default database configuration is cleared before its folder is deleted.
        store::setDefaultConfiguration({});
        fs::remove_all(root);
        state.ResumeTiming();
    }
    state.counters["strokes"] = kNotes * kStrokesPerNote;
    // The longest turn seen in either iteration, not an average.
    state.counters["longestMainTurnMs"] = longestTurnMs;
    state.counters["saveStepMs"] = saveMs / static_cast<double>(state.iterations());
    // Example: an import of 800 ms is 0.8 s for 2,000 strokes, which scales to 4 s per 10,000
    // strokes.
    state.counters["secondsPer10kStrokes"] =
        importMs / 1000 / static_cast<double>(state.iterations()) * 10000 / (kNotes * kStrokesPerNote);
}
// Two iterations, because each one builds and imports the whole volume. Real time is used because
// the import waits on other threads.
BENCHMARK(BM_DeviceImport)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

} // namespace
