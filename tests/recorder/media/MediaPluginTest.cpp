// The media plugin as the program opens it: the built plugin converts and reads running times; a
// missing or broken one fails each call with its reason, and nothing else.
#include "recorder/media/MediaPlugin.h"

#include "fakes/BuildPaths.h"
#include "fakes/DeviceWavWriter.h"
#include "fakes/TraceCapture.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace quorvel::recorder {
namespace {

namespace fs = std::filesystem;

// The plugin's trace lines reach the program's trace, whether the plugin has a copy of its own or
// shares the program's.
TEST(MediaPlugin, TheBuiltPluginConvertsARecordingAndReadsItsRunningTime)
{
    store::test::TempDir folder;
    fakes::DeviceWavWriter wav;
    wav.seconds = 3;
    wav.headerSeconds = 1;  // traced where it is read
    const fs::path source = folder.path() / "device.wav";
    ASSERT_TRUE(wav.write(source));
    const fakes::TraceCapture trace;
    MediaPlugin media{fs::path(build_paths::mediaPlugin)};
    EXPECT_TRUE(media.available());

    // The probe reports the full 3 s rather than the 1 s the header names, and leaves exactly one
    // trace line about the short data chunk.
    const DurationProbe probe = media.probeDuration({source});
    ASSERT_TRUE(probe.seconds) << probe.failure.message;
    EXPECT_NEAR(*probe.seconds, 3.0, 0.01);
    EXPECT_EQ(trace.lines().size(), 1u);
    EXPECT_TRUE(trace.contains("the data chunk names less audio than")) << trace.text();
    const fs::path recording = folder.path() / "recording.m4a";
    ExportControl control;
    ASSERT_EQ(media.exportM4a({source}, recording, control).status, ExportResult::Status::completed);
    const auto microseconds = media.durationMicroseconds(recording);
    ASSERT_TRUE(microseconds);
    // The result is in microseconds, so 3 s is 3,000,000, accepted within ±64,000.
    EXPECT_NEAR(double(*microseconds), 3'000'000.0, 64'000.0);
    EXPECT_TRUE(media.available());
}

TEST(MediaPlugin, WithoutAUsablePluginEveryCallFailsWithTheReasonAndLeavesNoFile)
{
    store::test::TempDir folder;
    const fs::path notALibrary = folder.path() / "quorvel-media.so";
    std::ofstream(notALibrary) << "not a shared library\n";
    struct Case {
        const char* name;
        fs::path file;
        bool availableBeforeUse;
        const char* reason;
    };
    // A file that exists but is no library counts as available until first use, when loading it
    // fails. A missing file, or a bare name without a folder, is unavailable from the start.
    const Case cases[] = {
        {"missing", folder.path() / "gone" / "quorvel-media.so", false, "cannot be opened"},
        {"not a library", notALibrary, true, "cannot be opened"},
        {"no full path", "quorvel-media.so", false, "has no place"},
    };
    for (const Case& row : cases) {
        const fakes::TraceCapture trace;
        MediaPlugin media{row.file};
        EXPECT_EQ(media.available(), row.availableBeforeUse) << row.name;

        const fs::path output = folder.path() / "out.m4a";
        ExportControl control;
        // Which source is passed does not matter here, since each call must fail with the plugin's
        // own reason.
        const ExportResult result = media.exportM4a({notALibrary}, output, control);
        EXPECT_EQ(result.status, ExportResult::Status::failed) << row.name;
        EXPECT_NE(result.failure.message.find(row.reason), std::string::npos) << row.name << ": " << result.failure.message;
        // The plugin failure maps to "288", which is the code exportFailureCode gives for error 0.
        EXPECT_EQ(exportFailureCode(result.failure), "288") << row.name;
        EXPECT_FALSE(fs::exists(output)) << row.name;
        const DurationProbe probe = media.probeDuration({notALibrary});
        EXPECT_FALSE(probe.seconds) << row.name;
        // The probe must report the same message as the export, the reason being kept from the
        // first attempt.
        EXPECT_EQ(probe.failure.message, result.failure.message) << row.name;
        EXPECT_FALSE(media.durationMicroseconds(notALibrary)) << row.name;
        // After that attempt, even the not-a-library case reports unavailable.
        EXPECT_FALSE(media.available()) << row.name;
        // Tried once, traced once.
        EXPECT_EQ(trace.text(), "recordings cannot be converted: " + result.failure.message + "\n") << row.name;
    }
}

} // namespace
} // namespace quorvel::recorder
