#pragma once

#include "ImportFakes.h"
#include "fakes/DeviceWavWriter.h"
#include "fakes/TraceCapture.h"
#include "platform/Clock.h"
#include "platform/MainQueue.h"
#include "recorder/RecordingConversion.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace quorvel::recorder::test {

// The retry and size alerts as the import sheet would show them.
class RecordedAlerts final : public RecordingAlerts {
public:
    std::vector<std::string> retryCodes;
    int sizeAlerts = 0;
    void showRequestRetryAlert(const std::string& code) override { retryCodes.push_back(code); }
    void showAudioFileSizeErrorAlert() override { ++sizeAlerts; }
};

// One import session with its recording folder and a device folder of recordings.
class ConversionFixture : public ::testing::Test {
protected:
    ConversionFixture()
    {
        std::filesystem::create_directories(device());
        std::filesystem::create_directories(recordings());
        session->tavoPenDataDestinationURL = recordings();
    }

    std::filesystem::path device() const { return dir.path() / "device" / "REC"; }
    std::filesystem::path recordings() const { return dir.path() / "TavoData"; }

    // A device recording named by its start; `flag`/`sequence`/`code` as the device writes them.
    std::filesystem::path recording(const std::string& name, double seconds, std::uint8_t flag = 0,
                                    std::uint8_t sequence = 0, std::uint16_t code = 0, double hz = 440)
    {
        fakes::DeviceWavWriter wav;
        wav.seconds = seconds;
        wav.flag = flag;
        wav.sequence = sequence;
        wav.code = code;
        wav.toneHz = hz;
        wav.noiseLevel = 0.02;
        EXPECT_TRUE(wav.write(device() / name));
        return device() / name;
    }

    // Runs the worker and the main queue until neither has anything left.
    void settle(RecordingConversion& conversion)
    {
        do
            conversion.waitUntilIdle();
        while (main.pump() > 0);
    }

    // Serves the main queue until `done`, while the worker goes on by itself.
    template <typename Predicate>
    void pumpUntil(Predicate done)
    {
        while (!done())
            if (main.pump() == 0)
                std::this_thread::yield();
    }

    std::vector<std::string> m4aFiles() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(recordings()))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    int handOvers() const
    {
        const std::vector<std::string> lines = traces.lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [](const auto& line) {
            return line.find("===== convertContiniousAudioFiles") != std::string::npos;
        }));
    }

    platform::ManualMainQueue main;
    platform::ManualScheduler scheduler;
    fakes::TraceCapture traces;
    store::test::TempDir dir;
    std::atomic<bool> processing{true};
    RecordingDisplay display;
    CountingSteps steps;
    RecordedAlerts alerts;
    std::shared_ptr<ImportSession> session = ImportSession::create(processing, display, steps);
};

} // namespace quorvel::recorder::test
