/*
 * Exercises M4aExporter end to end on WAV recordings that DeviceWavWriter writes under a device
 * subfolder of a temporary folder, and reads results back with decodeAudioFile. Each test calls
 * probeDuration or exportM4a and checks the status and errno together with what the output folder
 * then holds. An exporter built with a SourceRead calls it for source reads, which lets tests
 * inject errors or observe the folder lock at each read. After any failed or cancelled export, the
 * folder apart from the device subfolder must be empty.
 */
#include "recorder/media/M4aExporter.h"

#include "fakes/DeviceWavWriter.h"
#include "platform/FileDescriptor.h"
#include "platform/FolderLock.h"
#include "recorder/media/DecodedAudio.h"
#include "store/StoreTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <thread>

#include <sys/file.h>
#include <unistd.h>

using namespace quorvel::recorder;
using quorvel::fakes::DeviceWavWriter;
using quorvel::recorder::test::decodeAudioFile;
using quorvel::store::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Length comparisons in this file allow 50 ms either way, so the 0.02 s case accepts any measured
// length up to 0.07 s.
constexpr double tolerance = 0.050;  // ±50 ms

class M4aExporterTest : public ::testing::Test {
protected:
    // Writes a tone of `hz` with light noise at the given rate and channel count into dir/device,
    // creating that folder. Keeping sources there lets outputFolder ignore them and see only what
    // exports leave.
    fs::path recording(const std::string& name, double seconds, int rate = 16000, int channels = 1, double hz = 440)
    {
        DeviceWavWriter wav;
        wav.seconds = seconds;
        wav.sampleRate = rate;
        wav.channels = channels;
        wav.toneHz = hz;
        wav.noiseLevel = 0.05;
        const fs::path path = dir.path() / "device" / name;
        fs::create_directories(path.parent_path());
        EXPECT_TRUE(wav.write(path));
        return path;
    }

    fs::path output(const std::string& name = "1618846245123_000000000000.m4a") { return dir.path() / name; }

    // Everything in the output folder but the device's own files: no temporary may remain.
    std::vector<std::string> outputFolder()
    {
        // Sorted so that comparisons with an expected list do not depend on directory order.
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir.path()))
            if (entry.path().filename() != "device")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    TempDir dir;
    // One control is reused by a test's exports; tests that cancel or read progress from a fresh
    // start make their own.
    ExportControl control;
};

// Fails every read once `limit` bytes of a source were handed out.
SourceRead failingAfter(std::size_t limit, int error)
{
    // Shared so that every copy of the returned function counts toward one total of bytes handed
    // out.
    auto given = std::make_shared<std::size_t>(0);
    return [=](int fd, void* buffer, std::size_t size) -> ssize_t {
        // At the limit each call fails with `error` instead of returning 0, so the exporter meets
        // a failed read rather than an end of file.
        if (*given >= limit) {
            errno = error;
            return -1;
        }
        // Caps each read at what remains below the limit: with 16384 bytes already given and a
        // limit of 20000, at most 3616 more.
        const ssize_t got = ::read(fd, buffer, std::min(size, limit - *given));
        if (got > 0)
            *given += static_cast<std::size_t>(got);
        return got;
    };
}

} // namespace

TEST_F(M4aExporterTest, ConvertsARecordingToAacInAnM4aOfTheSameLength)
{
    struct Case {
        double seconds;
        int rate, channels;
    };
    // Covers a 0.02 s clip (320 samples at 16 kHz), stereo at 44.1 kHz and 8 kHz mono; the
    // output's rate and channels must match each case.
    for (const Case& c : {Case{1.5, 16000, 1}, Case{0.02, 16000, 1}, Case{1.0, 44100, 2}, Case{0.5, 8000, 1}}) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s at " << c.rate << " Hz, " << c.channels << " channels");
        const fs::path source = recording("r.wav", c.seconds, c.rate, c.channels);
        // Each case gets its own name, because an export never replaces a file already at its
        // output path.
        const fs::path target = output(std::to_string(c.seconds) + "_" + std::to_string(c.rate) + ".m4a");
        M4aExporter exporter;
        const DurationProbe probe = exporter.probeDuration({source});
        ASSERT_TRUE(probe.seconds);
        EXPECT_NEAR(*probe.seconds, c.seconds, tolerance);

        ExportControl control;
        const ExportResult result = exporter.exportM4a({source}, target, control);
        ASSERT_EQ(result.status, ExportResult::Status::completed) << result.failure.message;
        EXPECT_EQ(control.progress(), 1.0f);
        const auto audio = decodeAudioFile(target);
        ASSERT_TRUE(audio);
        EXPECT_EQ(audio->codec, "aac");
        EXPECT_EQ(audio->majorBrand, "M4A ");
        EXPECT_EQ(audio->sampleRate, c.rate);
        EXPECT_EQ(audio->channels, c.channels);
        EXPECT_NEAR(audio->decodedSeconds(), c.seconds, tolerance);
        EXPECT_NEAR(audio->containerSeconds, c.seconds, tolerance);
    }
}

TEST_F(M4aExporterTest, JoinsSourcesInOrderAtTheFirstSourcesRateAndChannels)
{
    const fs::path first = recording("a.wav", 0.5, 16000, 1, 300);
    const fs::path second = recording("b.wav", 0.7, 8000, 1, 600);
    const fs::path third = recording("c.wav", 1.0, 44100, 2, 900);
    M4aExporter exporter;
    // The probe sums the three lengths, 0.5 + 0.7 + 1.0 = 2.2 s, to within a millisecond.
    EXPECT_NEAR(*exporter.probeDuration({first, second, third}).seconds, 2.2, 0.001);
    const ExportResult result = exporter.exportM4a({first, second, third}, output(), control);
    ASSERT_EQ(result.status, ExportResult::Status::completed) << result.failure.message;

    const auto audio = decodeAudioFile(output());
    ASSERT_TRUE(audio);
    // The output keeps the first source's 16 kHz mono, so the later sources are converted to it.
    EXPECT_EQ(audio->sampleRate, 16000);
    EXPECT_EQ(audio->channels, 1);
    EXPECT_NEAR(audio->decodedSeconds(), 2.2, tolerance);
    const std::vector<double> tones{300, 600, 900};
    // Each window lies inside one source, clear of the joins at 0.5 s and 1.2 s; the sources span
    // 0–0.5, 0.5–1.2 and 1.2–2.2.
    EXPECT_EQ(audio->dominantTone(tones, 0.1, 0.4), 300);
    EXPECT_EQ(audio->dominantTone(tones, 0.6, 1.1), 600);
    EXPECT_EQ(audio->dominantTone(tones, 1.3, 2.1), 900);
    EXPECT_EQ(outputFolder(), std::vector<std::string>{output().filename().string()});
}

TEST_F(M4aExporterTest, AReadErrorFailsWithItsErrnoEvenWhereFfmpegSeesAnEnd)
{
    const fs::path source = recording("r.wav", 2.0);
    for (const int error : {EIO, ENODEV, EACCES}) {
        // The 20000-byte cut falls partway through the 2 s source.
        M4aExporter exporter(failingAfter(20000, error));
        const ExportResult result = exporter.exportM4a({source}, output(), control);
        EXPECT_EQ(result.status, ExportResult::Status::failed);
        // The failure must carry the injected errno, even where the media library itself reads the
        // failed call as an end of input.
        EXPECT_EQ(result.failure.error, error) << result.failure.message;
        EXPECT_TRUE(outputFolder().empty());
    }
    // When reads are cut after 10 bytes, inside the header, the probe itself reports EIO.
    M4aExporter probeFails(failingAfter(10, EIO));
    EXPECT_EQ(probeFails.probeDuration({source}).failure.error, EIO);
}

TEST_F(M4aExporterTest, SourcesThatCannotBeExportedFailWithoutAFile)
{
    const fs::path good = recording("good.wav", 0.2);
    quorvel::store::test::writeFile(dir.path() / "device" / "text.wav", "this is not a recording at all");
    struct Case {
        std::vector<fs::path> sources;
        fs::path output;
        int error;
    };
    // A missing source, first or later, and a missing output folder give ENOENT. A text file named
    // .wav and an empty source list fail with error 0.
    for (const Case& c : {Case{{dir.path() / "device" / "missing.wav"}, output(), ENOENT},
                          Case{{good, dir.path() / "device" / "missing.wav"}, output(), ENOENT},
                          Case{{dir.path() / "device" / "text.wav"}, output(), 0},
                          Case{{}, output(), 0},
                          Case{{good}, dir.path() / "no-folder" / "x.m4a", ENOENT}}) {
        M4aExporter exporter;
        const ExportResult result = exporter.exportM4a(c.sources, c.output, control);
        EXPECT_EQ(result.status, ExportResult::Status::failed);
        EXPECT_EQ(result.failure.error, c.error) << result.failure.message;
        EXPECT_TRUE(outputFolder().empty());
    }
}

TEST_F(M4aExporterTest, NeverReplacesAFileAtTheOutputName)
{
    quorvel::store::test::writeFile(output(), "the user's own file");
    M4aExporter exporter;
    const ExportResult result = exporter.exportM4a({recording("r.wav", 0.2)}, output(), control);
    EXPECT_EQ(result.status, ExportResult::Status::failed);
    EXPECT_EQ(result.failure.error, EEXIST);
    EXPECT_EQ(outputFolder(), std::vector<std::string>{output().filename().string()});
    std::ifstream kept(output());
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "the user's own file");
}

TEST_F(M4aExporterTest, ACancelStopsBetweenPacketsAndLeavesNoFile)
{
    const fs::path source = recording("r.wav", 30.0);
    M4aExporter exporter;
    control.cancel();
    EXPECT_EQ(exporter.exportM4a({source}, output(), control).status, ExportResult::Status::cancelled);
    EXPECT_TRUE(outputFolder().empty());

    ExportControl running;
    // Waits until progress passes 20 %, so the cancel lands partway through and the partial output
    // must be removed.
    std::thread canceller([&] {
        while (running.progress() < 0.2f)
            std::this_thread::yield();
        running.cancel();
    });
    const ExportResult result = exporter.exportM4a({source}, output(), running);
    canceller.join();
    EXPECT_EQ(result.status, ExportResult::Status::cancelled);
    EXPECT_TRUE(outputFolder().empty());
}

TEST_F(M4aExporterTest, HoldsASharedLockOnTheFolderWhileItsTemporaryExists)
{
    // What the next import's sweep of leftover temporaries meets while this export writes.
    const auto sweepCouldStart = [this] {
        // Takes the folder lock exclusively without waiting; success means no shared lock was held
        // at that moment.
        const quorvel::platform::FileDescriptor lock(quorvel::platform::lockFolder(dir.path(), LOCK_EX | LOCK_NB));
        return lock.valid();
    };
    std::vector<bool> duringReads;
    // Samples the lock before each source read. Every sample must find it held, so the shared lock
    // spans all reads.
    const SourceRead watching = [&](int fd, void* buffer, std::size_t size) {
        duringReads.push_back(sweepCouldStart());
        return ::read(fd, buffer, size);
    };
    M4aExporter exporter(watching);
    ASSERT_EQ(exporter.exportM4a({recording("r.wav", 0.3)}, output(), control).status, ExportResult::Status::completed);
    ASSERT_FALSE(duringReads.empty());
    EXPECT_EQ(std::count(duringReads.begin(), duringReads.end(), true), 0);
    EXPECT_TRUE(sweepCouldStart());
}

TEST_F(M4aExporterTest, ReadsItsOwnM4aBackButNeverFollowsAPlaylist)
{
    M4aExporter exporter;
    ASSERT_EQ(exporter.exportM4a({recording("r.wav", 1.2)}, output(), control).status, ExportResult::Status::completed);
    const DurationProbe probe = exporter.probeDuration({output()});
    ASSERT_TRUE(probe.seconds) << probe.failure.message;
    EXPECT_NEAR(*probe.seconds, 1.2, tolerance);

    // A "recording" that is a playlist naming another file on this machine.
    quorvel::store::test::writeFile(dir.path() / "device" / "list.wav",
                                    "#EXTM3U\n#EXT-X-TARGETDURATION:10\n#EXTINF:10,\n" + output().string() + "\n#EXT-X-ENDLIST\n");
    quorvel::store::test::writeFile(dir.path() / "device" / "concat.wav", "ffconcat version 1.0\nfile '" + output().string() + "'\n");
    // Both files name the m4a as a further input. Probe and export must refuse them instead of
    // reading through to it.
    for (const char* name : {"list.wav", "concat.wav"}) {
        EXPECT_FALSE(exporter.probeDuration({dir.path() / "device" / name}).seconds) << name;
        ExportControl fresh;
        EXPECT_EQ(exporter.exportM4a({dir.path() / "device" / name}, dir.path() / "x.m4a", fresh).status,
                  ExportResult::Status::failed) << name;
    }
}
