// The synchronisation's running time of a recording, read by the media library.
#include "recorder/media/MediaRecordingDuration.h"

#include "fakes/DeviceWavWriter.h"
#include "recorder/media/M4aExporter.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>

namespace quorvel::recorder {
namespace {

namespace fs = std::filesystem;

TEST(MediaRecordingDuration, AnM4aRunsAsLongAsItsSoundAndWhatIsNoAudioHasNoRunningTime)
{
    store::test::TempDir folder;
    fakes::DeviceWavWriter wav;
    wav.seconds = 61.5;
    wav.sampleRate = 16000;
    const fs::path source = folder.path() / "device.wav";
    ASSERT_TRUE(wav.write(source));
    const fs::path recording = folder.path() / "1618846245000_210419153045.m4a";
    ExportControl control;
    M4aExporter exporter;
    ASSERT_EQ(exporter.exportM4a({source}, recording, control).status, ExportResult::Status::completed);

    MediaRecordingDuration duration;
    const auto microseconds = duration.durationMicroseconds(recording);
    ASSERT_TRUE(microseconds);
    // 61.5 s is 61,500,000 microseconds, accepted within ±64,000.
    EXPECT_NEAR(double(*microseconds), 61'500'000.0, 64'000.0);

    const fs::path text = folder.path() / "text.m4a";
    // The file is named .m4a but holds text, so the extension alone must not yield a duration.
    std::ofstream(text) << "not a recording, only named like one\n";
    const fs::path truncated = folder.path() / "truncated.m4a";
    fs::copy_file(recording, truncated);
    // Halving the file cuts away part of the m4a, which must give no duration rather than a
    // partial one.
    fs::resize_file(truncated, fs::file_size(recording) / 2);
    for (const fs::path& path : {text, truncated, folder.path() / "missing.m4a"})
        EXPECT_FALSE(duration.durationMicroseconds(path)) << path.filename();
}

} // namespace
} // namespace quorvel::recorder
